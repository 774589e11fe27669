#pragma once
// The dialogue between the firmware upload and the display's loader. The display's
// running firmware, its loader and the upload share these bytes; nothing here may change
// without changing all three.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace firmware::loader {

// Restart-to-loader: a 20-byte pattern, sent twice (40 bytes, one display frame) at the
// display's own speed. It holds 0x00, CR and LF: a text laid out for the display never
// holds any of them, so no text from a till can restart a display into its loader.
inline constexpr std::string_view kRestartPattern{"\x00\x1B" "VCD RESTART LOAD" "\r\n", 20};
inline constexpr size_t kRestartRequestSize = 2 * kRestartPattern.size();

constexpr std::array<char, kRestartRequestSize> MakeRestartRequest() {
  std::array<char, kRestartRequestSize> request{};
  for (size_t i = 0; i < request.size(); ++i) request[i] = kRestartPattern[i % kRestartPattern.size()];
  return request;
}
inline constexpr std::array<char, kRestartRequestSize> kRestartRequest = MakeRestartRequest();

constexpr bool HoldsByteNoTextCanHold(std::string_view pattern) {
  for (char c : pattern)
    if (c == '\0' || c == '\r' || c == '\n') return true;
  return false;
}
static_assert(kRestartPattern.size() == 20);
static_assert(HoldsByteNoTextCanHold(kRestartPattern));

// The loader speaks at one fixed speed, whatever the display's own speed is.
inline constexpr int32_t kLoaderBaudRate = 115200;

inline constexpr std::string_view kIdentifyRequest = "S";
inline constexpr std::string_view kIdentificationReply = "VCDLDR1";
static_assert(kIdentificationReply.size() == 7);

inline constexpr std::string_view kEraseRequest = "eRAeS";
inline constexpr std::string_view kExitRequest = "EeX";
// Every command but the identification is acknowledged by this one byte.
inline constexpr std::string_view kAcknowledge = "\r";

inline constexpr size_t kBlockSize = 64;
inline constexpr size_t kBlockCount = 128;
inline constexpr size_t kFlashSize = kBlockSize * kBlockCount;  // 8 KiB

// Address command: 0xAA, then the word address (two bytes per word), high byte first.
inline constexpr unsigned char kAddressCommand = 0xAA;
inline constexpr size_t kAddressCommandSize = 3;
// Data command: 0xBB, the block length 0x0040 high byte first, 'F' for flash, then the block.
inline constexpr std::string_view kDataCommandHeader{"\xBB\x00\x40\x46", 4};
inline constexpr size_t kDataCommandSize = kDataCommandHeader.size() + kBlockSize;

// Word address of block n (1 to 128): blocks are 64 bytes, 32 words.
constexpr uint16_t BlockWordAddress(size_t n) { return static_cast<uint16_t>((n - 1) * (kBlockSize / 2)); }

constexpr std::array<char, kAddressCommandSize> AddressCommand(uint16_t wordAddress) {
  return {static_cast<char>(kAddressCommand), static_cast<char>(wordAddress >> 8),
          static_cast<char>(wordAddress & 0xFF)};
}

}  // namespace firmware::loader
