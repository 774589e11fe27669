// The computer's own IPv4 addresses (inside a namespace pair they are checked by
// tests/discovery/endpoint_integration_test).
#include "platform/net_addresses.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>

TEST(OwnIPv4Addresses, LoopbackIsListedAndMarked) {
  const auto addresses = platform::OwnIPv4Addresses();
  const auto loopback = std::find_if(addresses.begin(), addresses.end(),
                                     [](const platform::OwnAddress& a) { return a.address == "127.0.0.1"; });
  ASSERT_NE(loopback, addresses.end());
  EXPECT_TRUE(loopback->loopback);
  for (const auto& a : addresses) {
    in_addr parsed{};
    EXPECT_EQ(inet_pton(AF_INET, a.address.c_str(), &parsed), 1) << a.address;
    EXPECT_EQ(a.address.find(':'), std::string::npos) << a.address;
    // Only the loopback network's addresses are marked.
    EXPECT_EQ(a.loopback, ntohl(parsed.s_addr) >> 24 == 127) << a.address;
  }
}
