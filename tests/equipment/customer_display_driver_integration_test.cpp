// One driver object of a workplace and its ports, with displays on pseudo-terminals: a test
// that keeps its connection holds the port until the last connected device is disconnected.
#include <gtest/gtest.h>

#include "driver/equipment/customer_display_driver.h"
#include "tests/support/pseudo_terminal.h"

namespace {

using namespace driver::equipment;
using testing_support::PseudoTerminal;

ConnectionSettings Serial(const PseudoTerminal& pty) {
  ConnectionSettings settings;
  settings.port = pty.SlavePath();
  settings.keepConnection = true;
  return settings;
}

// Whether another object of the workplace can take the display: a port this process holds
// is held against it too.
bool Free(const PseudoTerminal& pty) {
  CustomerDisplayDriver other("");
  std::string id;
  return other.Connect(Serial(pty), id);
}

TEST(CustomerDisplayDriverPorts, AKeptTestHoldsThePortUntilTheLastDeviceIsDisconnected) {
  PseudoTerminal tested, first, second;
  CustomerDisplayDriver driver("");
  std::string description;
  ASSERT_TRUE(driver.Test(Serial(tested), description)) << driver.LastFailure().text;
  EXPECT_NE(description.find("Соединение оставлено открытым."), std::string::npos) << description;
  EXPECT_EQ(tested.Read(40).size(), 40u) << "the test text";
  EXPECT_FALSE(Free(tested));

  std::string firstId, secondId;
  ASSERT_TRUE(driver.Connect(Serial(first), firstId)) << driver.LastFailure().text;
  ASSERT_TRUE(driver.Connect(Serial(second), secondId)) << driver.LastFailure().text;
  ASSERT_TRUE(driver.Disconnect(firstId));
  EXPECT_TRUE(Free(first));
  EXPECT_FALSE(Free(tested)) << "a device is still connected";
  // The action without settings acts on the display tested or connected last, over its link.
  ASSERT_TRUE(driver.DoAction(kClearAction, nullptr)) << driver.LastFailure().text;
  EXPECT_EQ(second.Read(40), std::string(40, ' '));

  ASSERT_TRUE(driver.Disconnect(secondId));
  EXPECT_TRUE(Free(tested));
  EXPECT_TRUE(Free(second));
  EXPECT_FALSE(driver.Disconnect(secondId)) << "already disconnected";
  EXPECT_EQ(driver.LastFailure().code, ErrorCode::kNoSuchDevice);
}

}  // namespace
