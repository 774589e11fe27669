#include "admin/core/discovery/datagrams.h"

#include <algorithm>

namespace admin::discovery {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

uint8_t Byte(std::string_view bytes, std::size_t offset) { return static_cast<uint8_t>(bytes[offset]); }

// Reverse dotted order: the last octet comes first on the wire.
Octets ReadAddress(std::string_view bytes, std::size_t offset) {
  return {Byte(bytes, offset + 3), Byte(bytes, offset + 2), Byte(bytes, offset + 1), Byte(bytes, offset)};
}

void PutAddress(std::string& bytes, std::size_t offset, const Octets& octets) {
  for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(octets[3 - i]);
}

void PutBytes(std::string& bytes, std::size_t offset, std::initializer_list<uint8_t> values) {
  for (uint8_t value : values) bytes[offset++] = static_cast<char>(value);
}

uint8_t MacDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  return static_cast<uint8_t>((static_cast<uint8_t>(c) - 0x37) & 0x0F);
}

}  // namespace

std::string BytesToHexText(std::string_view bytes, int count) {
  const std::size_t n = count <= 0 ? bytes.size() : std::min<std::size_t>(static_cast<std::size_t>(count), bytes.size());
  std::string text;
  text.reserve(3 * n);
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t b = Byte(bytes, i);
    text += kHexDigits[b >> 4];
    text += kHexDigits[b & 0x0F];
    text += ' ';
  }
  return text;
}

MacAddress MacBytesFromText(std::string_view macText) {
  MacAddress mac{};
  for (std::size_t i = 0; i < mac.size(); ++i) {
    const std::size_t high = 3 * i;  // 0-based position of the pair's first digit
    const uint8_t h = high < macText.size() ? MacDigit(macText[high]) : 0;
    const uint8_t l = high + 1 < macText.size() ? MacDigit(macText[high + 1]) : 0;
    mac[i] = static_cast<uint8_t>(h << 4 | l);
  }
  return mac;
}

bool ReadDeviceReport(std::string_view datagram, DeviceReport& report) {
  if (datagram.size() != kReportSize) return false;
  // The tool's own traffic is 40 bytes long; a 35-byte datagram starting with these
  // digits is not a converter's either.
  if (datagram.substr(0, 6) == "123456") return false;
  for (std::size_t i = 0; i < report.mac.size(); ++i) report.mac[i] = Byte(datagram, i);
  report.address = ReadAddress(datagram, 13);
  report.baudRate = Byte(datagram, 24) | Byte(datagram, 25) << 8 | Byte(datagram, 26) << 16;
  report.lineControl = Byte(datagram, 27);
  report.mask = ReadAddress(datagram, 31);
  return true;
}

std::string BuildConfigurationDatagram(const ConfigurationValues& values) {
  std::string bytes(kConfigurationSize, '\0');
  for (std::size_t i = 0; i < values.mac.size(); ++i) bytes[i] = static_cast<char>(values.mac[i]);
  for (std::size_t i = 0; i < kAccessCodeSize && i < values.accessCode.size(); ++i) bytes[6 + i] = values.accessCode[i];
  PutBytes(bytes, 12, {0xC9, 0x00, 0xA8, 0xC0, 0x2A, 0x20});
  PutAddress(bytes, 18, values.address);
  PutBytes(bytes, 22, {0x8C, 0x4E, 0xC9, 0x00, 0xA8, 0xC0, 0x03});
  PutBytes(bytes, 29,
           {static_cast<uint8_t>(values.baudRate), static_cast<uint8_t>(values.baudRate >> 8),
            static_cast<uint8_t>(values.baudRate >> 16), values.lineControl, 0x00, 0x00, 0x84});
  PutAddress(bytes, 36, values.mask);
  return bytes;
}

std::string DottedText(const Octets& octets) {
  return std::to_string(octets[0]) + "." + std::to_string(octets[1]) + "." + std::to_string(octets[2]) + "." +
         std::to_string(octets[3]);
}

}  // namespace admin::discovery
