// What the user types into the configuration fields: addresses, masks, speeds, framing.
#include <gtest/gtest.h>

#include <string>

#include "admin/core/discovery/dotted_address.h"
#include "admin/core/discovery/integer_text.h"
#include "admin/core/discovery/line_control.h"

namespace admin::discovery {
namespace {

struct AddressCase {
  std::string typed;
  int64_t limit;
  std::string normalised;
};

TEST(DottedAddressTest, NormalisesAsTheToolDoes) {
  const AddressCase cases[] = {
      {"192.168.0.69", kAddressLimit, "192.168.0.69"},
      {"192.168.1.255", kAddressLimit, "192.168.1.0"},   // above the limit becomes 0, not 254
      {"10.255.3.7", kAddressLimit, "10.0.3.7"},
      {"10.255.3.7", kMaskLimit, "10.255.3.7"},
      {"255.255.255.256", kMaskLimit, "255.255.255.0"},
      {"192.168.0", kAddressLimit, "192.168.0.0"},        // missing components are 0
      {"", kAddressLimit, "0.0.0.0"},
      {"192.168.0.69.5", kAddressLimit, "192.168.0.69"},  // a fifth component is dropped
      {"1.2.3.4.5.6.7", kAddressLimit, "1.2.3.4"},
      {"192..0.5", kAddressLimit, "192.0.0.5"},
      {" 192 . 168 . 0 . 69 ", kAddressLimit, "192.168.0.69"},  // blanks and letters are skipped
      {"ip192.1x68.0.6y9", kAddressLimit, "192.168.0.69"},
      {"192.168.0.69\xD1\x8F", kAddressLimit, "192.168.0.69"},  // "я" in UTF-8
      {"007.000.001.010", kAddressLimit, "7.0.1.10"},
      {"-1.2.3.4", kAddressLimit, "1.2.3.4"},
      {"999999999999999999.1.1.1", kAddressLimit, "0.1.1.1"},  // 18 digits still convert
      {"1.2.3.4.99999999999999999999", kAddressLimit, "1.2.3.4"},  // never converted
      {"....", kAddressLimit, "0.0.0.0"},
  };
  for (const AddressCase& c : cases) {
    DottedAddress address;
    std::string error;
    ASSERT_TRUE(ParseDottedAddress(c.typed, c.limit, address, error)) << c.typed << ": " << error;
    EXPECT_EQ(address.text, c.normalised) << c.typed;
  }
}

TEST(DottedAddressTest, ComponentsComeInDottedOrder) {
  DottedAddress address;
  std::string error;
  ASSERT_TRUE(ParseDottedAddress("10.255.3.7", kAddressLimit, address, error));
  EXPECT_EQ(address.parts, (Octets{10, 0, 3, 7}));
}

TEST(DottedAddressTest, AComponentTooLargeForSixtyFourBitsIsAConversionError) {
  for (const char* typed : {"99999999999999999999.1.1.1", "1.2.3.9223372036854775808"}) {
    DottedAddress address;
    address.text = "unchanged";
    std::string error;
    EXPECT_FALSE(ParseDottedAddress(typed, kAddressLimit, address, error)) << typed;
    EXPECT_EQ(address.text, "unchanged");
    EXPECT_NE(error.find("is not a valid integer value"), std::string::npos) << error;
  }
  DottedAddress address;
  std::string error;
  EXPECT_TRUE(ParseDottedAddress("1.2.3.9223372036854775807", kAddressLimit, address, error)) << error;
  EXPECT_EQ(address.text, "1.2.3.0");
}

TEST(IntegerTextTest, ConvertsOrNamesTheText) {
  struct Case {
    std::string text;
    bool ok;
    int32_t value;
  };
  const Case cases[] = {
      {"9600", true, 9600},         {"115200", true, 115200},          {"  4800", true, 4800},
      {"+19200", true, 19200},      {"-1", true, -1},                  {"$1C200", true, 115200},
      {"0x1c200", true, 115200},    {"0X1C200", true, 115200},         {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN}, {"0000000000000000000001", true, 1},
      {"", false, 0},               {" ", false, 0},                   {"-", false, 0},
      {"$", false, 0},              {"0x", false, 0},                  {"9600 ", false, 0},
      {"96 00", false, 0},          {"9600bps", false, 0},             {"abc", false, 0},
      {"2147483648", false, 0},     {"-2147483649", false, 0},         {"$1FFFFFFFF", false, 0},
      {"1C200", false, 0},
  };
  for (const Case& c : cases) {
    int32_t value = 12345;
    std::string error;
    EXPECT_EQ(TextToInt32(c.text, value, error), c.ok) << "'" << c.text << "'";
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    } else {
      EXPECT_EQ(value, 12345) << c.text;
      EXPECT_EQ(error, "'" + c.text + "' is not a valid integer value");
    }
  }
}

TEST(IntegerTextTest, SixtyFourBitLimits) {
  int64_t value = 0;
  std::string error;
  EXPECT_TRUE(TextToInt64("9223372036854775807", value, error));
  EXPECT_EQ(value, INT64_MAX);
  EXPECT_TRUE(TextToInt64("-9223372036854775808", value, error));
  EXPECT_EQ(value, INT64_MIN);
  EXPECT_FALSE(TextToInt64("9223372036854775808", value, error));
  EXPECT_FALSE(TextToInt64("18446744073709551616", value, error));
}

struct FramingCase {
  int dataBits;  // 5..8
  int stopBits;  // 1..2
  int parity;    // index: NONE, ODD, EVEN, MARK, SPACE
  uint8_t byte;
  const char* text;
};

TEST(LineControlTest, BuiltFromTheBoxIndices) {
  const FramingCase cases[] = {
      {8, 1, 0, 0x33, "8N1"}, {7, 2, 2, 0x1E, "7E2"}, {8, 1, 1, 0x0B, "8O1"}, {8, 1, 3, 0x2B, "8M1"},
      {8, 1, 4, 0x3B, "8S1"}, {5, 1, 0, 0x30, "5N1"}, {6, 2, 0, 0x35, "6N2"}, {5, 1, 1, 0x08, "5O1"},
  };
  for (const FramingCase& c : cases) {
    const Framing framing{c.dataBits - 5, c.stopBits - 1, c.parity};
    EXPECT_EQ(LineControlByte(framing), c.byte) << c.text;
    EXPECT_EQ(FramingText(framing), c.text);
    Framing parsed;
    ASSERT_TRUE(ParseFramingText(c.text, parsed)) << c.text;
    EXPECT_EQ(LineControlByte(parsed), c.byte) << c.text;
  }
}

TEST(LineControlTest, ReadBackGivesTheBoxIndices) {
  struct Case {
    uint8_t byte;
    const char* text;
  };
  const Case cases[] = {
      {0x33, "8N1"}, {0x03, "8N1"},  // bit 3 clear: no parity whatever bits 4-5 hold
      {0x0B, "8O1"}, {0x1E, "7E2"}, {0x2B, "8M1"}, {0x3B, "8S1"},
      {0xCB, "8O1"}, {0xF3, "8N1"},  // bits 6-7 are ignored
      {0x04, "5N2"},
  };
  for (const Case& c : cases) EXPECT_EQ(FramingText(FramingFromLineControl(c.byte)), c.text) << int(c.byte);
  for (int data = 0; data < 4; ++data) {
    for (int stop = 0; stop < 2; ++stop) {
      for (int parity = 0; parity < 5; ++parity) {
        const Framing framing{data, stop, parity};
        const Framing back = FramingFromLineControl(LineControlByte(framing));
        EXPECT_EQ(FramingText(back), FramingText(framing));
      }
    }
  }
}

TEST(LineControlTest, FramingTextsThatAreRefused) {
  for (const char* text : {"", "8N", "8N12", "9N1", "4N1", "8X1", "8N0", "8N3", "N81", "8 1"}) {
    Framing framing;
    EXPECT_FALSE(ParseFramingText(text, framing)) << text;
  }
  Framing framing;
  ASSERT_TRUE(ParseFramingText("7e2", framing));
  EXPECT_EQ(LineControlByte(framing), 0x1E);
}

}  // namespace
}  // namespace admin::discovery
