#pragma once
// The tool's checksum: the reflected CRC-32 table without the final inversion, plus the
// length, so that records of different lengths with the same register differ.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace admin {

// CRC-32 register over `length` bytes (start 0xFFFFFFFF, not inverted) plus `length`,
// modulo 2^32; a result of 0 becomes 1.
std::uint32_t Crc32Sum(const void* bytes, std::size_t length);

inline std::uint32_t Crc32Sum(std::string_view bytes) { return Crc32Sum(bytes.data(), bytes.size()); }

}  // namespace admin
