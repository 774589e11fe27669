// A customer display that keeps its connection to a converter, connected through the built
// module as the equipment library connects it, against converters that end that connection:
// closed (the converter drops idle clients), reset, or forgotten without a word (it
// restarted). No text of StringOutputOnCustomerDisplay is lost.
#include <gtest/gtest.h>

#include "sim/onec-host/equipment_library.h"
#include "sim/onec-host/native_session.h"
#include "tests/support/ending_converter.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ConnectionEnd;

class EquipmentKeptConnection : public ::testing::TestWithParam<ConnectionEnd> {};

TEST_P(EquipmentKeptConnection, NoTextIsLostWhenTheConverterEndsIt) {
  if (GetParam() == ConnectionEnd::Forget && !testing_support::CanForgetConnections())
    GTEST_SKIP() << "forgetting a connection needs CAP_NET_ADMIN";
  testing_support::EndingConverter converter;
  onec_host::NativeSession session;
  std::string error;
  ASSERT_TRUE(session.Start(testing_support::BinDir() + "/libVorlanCDEquipment.so", error)) << error;
  {
    onec_host::EquipmentLibrary library(session, false);
    std::string id;
    ASSERT_TRUE(library.Connect({{"ConnectionType", "TCP"},
                                 {"Host", "127.0.0.1"},
                                 {"TcpPort", std::to_string(converter.Port())},
                                 {"KeepConnection", "true"}},
                                id))
        << library.Lines().back();
    // One line of text is row 1, centred; row 2 was never written and stays blank.
    testing_support::ExpectNoTextLost(converter, GetParam(), [&](const char* text) {
      return library.Show(id, std::u16string(text, text + std::char_traits<char>::length(text))) ? 0 : 1;
    });
    EXPECT_TRUE(library.Disconnect(id));
    for (const std::string& line : library.Lines()) EXPECT_EQ(line.find("ПолучитьОшибку"), std::string::npos) << line;
  }
  ASSERT_TRUE(session.Finish(false, error)) << error;
}

INSTANTIATE_TEST_SUITE_P(Ends, EquipmentKeptConnection,
                         ::testing::Values(ConnectionEnd::Close, ConnectionEnd::Reset, ConnectionEnd::Forget),
                         testing_support::ConnectionEndName);

}  // namespace
