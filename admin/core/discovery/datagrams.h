#pragma once
// The datagrams of the converter search and configuration on UDP port 1500.
// Numbers on the wire are least significant byte first; an IPv4 address travels as the
// 32-bit number whose top byte is its first octet, so its bytes stand in reverse dotted order.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace admin::discovery {

inline constexpr uint16_t kDiscoveryPort = 1500;
inline constexpr char kBroadcastAddress[] = "255.255.255.255";

// The two search probes, 40 ASCII bytes each.
inline constexpr std::string_view kFirstProbe = "0123456789012345678901234567890123456789";
inline constexpr std::string_view kSecondProbe = "1234567890123456789012345678901234567890";

inline constexpr std::size_t kReportSize = 35;
inline constexpr std::size_t kConfigurationSize = 40;
inline constexpr std::size_t kAccessCodeSize = 6;

using MacAddress = std::array<uint8_t, 6>;
using Octets = std::array<uint8_t, 4>;  // dotted order: Octets{192, 168, 0, 1}

// Each of the first `count` bytes (all of them when count <= 0) as two upper-case
// hexadecimal digits and a space: "00 1A 2B 3C 4D 5E ".
std::string BytesToHexText(std::string_view bytes, int count);

// The MAC bytes of a MAC text: digit pairs at character positions 1-2, 4-5, ... 16-17
// (from 1). "0"-"9" count 0-9, any other character c (c - 0x37) & 0x0F, so both cases of
// "A"-"F" work. A text too short for a position counts that digit as 0.
MacAddress MacBytesFromText(std::string_view macText);

// What a 35-byte device report says; the uninterpreted bytes are left out.
struct DeviceReport {
  MacAddress mac{};
  Octets address{};
  Octets mask{};
  uint32_t baudRate = 0;  // 24 bits
  uint8_t lineControl = 0;
};

// False unless the datagram is a report: exactly 35 bytes, not starting with "123456".
bool ReadDeviceReport(std::string_view datagram, DeviceReport& report);

struct ConfigurationValues {
  MacAddress mac{};
  std::string_view accessCode;  // six ASCII characters
  Octets address{};
  uint32_t baudRate = 0;  // only the low 24 bits are sent
  uint8_t lineControl = 0;
  Octets mask{};
};

// The 40-byte configuration datagram, with its fixed bytes exactly as the converters expect.
std::string BuildConfigurationDatagram(const ConfigurationValues& values);

std::string DottedText(const Octets& octets);

}  // namespace admin::discovery
