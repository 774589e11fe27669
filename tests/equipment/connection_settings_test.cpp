// The connection parameters as the equipment library hands them back: read leniently, by
// their names, from SetParameter and from the XML of ConnectEquipment.
#include <gtest/gtest.h>

#include "driver/equipment/connection_settings.h"
#include "driver/equipment/equipment_documents.h"

namespace {

using namespace driver::equipment;

TEST(ConnectionSettings, ReadsValuesLeniently) {
  ConnectionSettings s;
  std::string error;
  const std::pair<const char*, const char*> values[] = {
      {"ConnectionType", "tcp"}, {"Host", " 10.0.0.7 "}, {"TcpPort", "4001"}, {"KeepConnection", "FALSE"},
      {"CodePage", "866"},       {"Alignment", "left"},  {"Speed", "+9600"},  {"LogicalNumber", "-3"},
      {"speed", "19200"},        {"Unknown", "ignored"},
  };
  for (const auto& [name, value] : values) ASSERT_TRUE(SetConnectionParameter(s, name, value, error)) << name << ": " << error;
  EXPECT_EQ(s.way, ConnectionWay::Tcp);
  EXPECT_EQ(s.host, "10.0.0.7");
  EXPECT_EQ(s.tcpPort, 4001);
  EXPECT_FALSE(s.keepConnection);
  EXPECT_EQ(s.codePage, CodePage::Cp866);
  EXPECT_EQ(s.alignment, Alignment::Left);
  EXPECT_EQ(s.speed, 19200);
  EXPECT_EQ(s.logicalNumber, -3);
  ASSERT_TRUE(SetConnectionParameter(s, "KeepConnection", "1", error));
  EXPECT_TRUE(s.keepConnection);
}

TEST(ConnectionSettings, RefusesWhatItCannotReadAndKeepsTheOldValue) {
  const std::pair<const char*, const char*> bad[] = {
      {"ConnectionType", "USB"}, {"Speed", "9600.0"}, {"Speed", "0"},       {"TcpPort", "70000"},
      {"TcpPort", "abc"},        {"KeepConnection", "yes"}, {"CodePage", "1252"}, {"Alignment", "Right"},
      {"Port", " "},             {"LogicalNumber", "5a"},
  };
  for (const auto& [name, value] : bad) {
    ConnectionSettings s;
    std::string error;
    EXPECT_FALSE(SetConnectionParameter(s, name, value, error)) << name << "=" << value;
    EXPECT_NE(error.find(std::string("Параметр ") + name), std::string::npos) << error;
    EXPECT_NE(error.find(std::string("«") + value + "»"), std::string::npos) << error;
    EXPECT_TRUE(s.SameDisplay(ConnectionSettings{}));
    EXPECT_EQ(s.speed, kDefaultSpeed);
  }
}

TEST(ConnectionSettings, ReadsTheParametersXmlOrNamesItsFault) {
  ConnectionSettings s;
  std::string error;
  ASSERT_TRUE(ReadConnectionParameters(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Parameters><Parameter Name=\"ConnectionType\" Value=\"COM\"/>"
      "<Parameter Name=\"Port\" Value=\"COM3 &amp; co\"/><Parameter Name=\"Other\" Value=\"x\"/></Parameters>",
      s, error))
      << error;
  EXPECT_EQ(s.port, "COM3 & co");

  ConnectionSettings untouched;
  EXPECT_FALSE(ReadConnectionParameters("<Parameters><Parameter Name=\"Port\" Value=\"COM4\"></Parameters>", untouched, error));
  EXPECT_NE(error.find("Параметры подключения не прочитаны: XML не разобран: строка 1"), std::string::npos) << error;
  EXPECT_NE(error.find("mismatched tag"), std::string::npos) << error;
  EXPECT_FALSE(ReadConnectionParameters("<Settings/>", untouched, error));
  EXPECT_NE(error.find("«Settings»"), std::string::npos) << error;
  EXPECT_FALSE(ReadConnectionParameters(
      "<Parameters><Parameter Name=\"Port\" Value=\"COM4\"/><Parameter Name=\"Speed\" Value=\"fast\"/></Parameters>",
      untouched, error));
  EXPECT_EQ(untouched.port, kDefaultPort) << "nothing of a refused XML is taken";
}

}  // namespace
