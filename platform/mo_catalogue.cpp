#include "platform/mo_catalogue.h"

#include <cstdint>
#include <cstring>

namespace platform::messages {
namespace {

constexpr uint32_t kMagic = 0x950412de;
constexpr uint32_t kMagicSwapped = 0xde120495;
constexpr std::size_t kHeaderSize = 20;  // magic, revision, count, two table offsets
constexpr std::size_t kEntrySize = 8;    // length, offset

uint32_t ReadWord(const char* at, bool bigEndian) {
  unsigned char b[4];
  std::memcpy(b, at, 4);
  return bigEndian ? (uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3])
                   : (uint32_t{b[3]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | b[0]);
}

}  // namespace

std::optional<MoCatalogue> MoCatalogue::Parse(std::string_view bytes) {
  if (bytes.size() < kHeaderSize) return std::nullopt;
  const uint32_t magic = ReadWord(bytes.data(), false);
  if (magic != kMagic && magic != kMagicSwapped) return std::nullopt;
  const bool bigEndian = magic == kMagicSwapped;
  // Major revisions 0 and 1 share the tables read here.
  if (ReadWord(bytes.data() + 4, bigEndian) >> 16 > 1) return std::nullopt;
  const uint64_t count = ReadWord(bytes.data() + 8, bigEndian);
  const uint64_t originals = ReadWord(bytes.data() + 12, bigEndian);
  const uint64_t translations = ReadWord(bytes.data() + 16, bigEndian);
  if (originals + count * kEntrySize > bytes.size() || translations + count * kEntrySize > bytes.size())
    return std::nullopt;

  MoCatalogue catalogue;
  catalogue.bytes_.assign(bytes.begin(), bytes.end());
  const char* base = catalogue.bytes_.data();
  // A string of the table at `table`, entry `i`; false unless it and its closing zero lie inside.
  const auto string = [&](uint64_t table, uint64_t i, std::string_view& text) {
    const uint64_t length = ReadWord(base + table + i * kEntrySize, bigEndian);
    const uint64_t offset = ReadWord(base + table + i * kEntrySize + 4, bigEndian);
    if (offset + length >= bytes.size() || base[offset + length] != '\0') return false;
    text = std::string_view(base + offset, length);
    return true;
  };
  for (uint64_t i = 0; i < count; ++i) {
    std::string_view original, translation;
    if (!string(originals, i, original) || !string(translations, i, translation)) return std::nullopt;
    // The singular of a plural message; the header is the empty original.
    original = original.substr(0, original.find('\0'));
    if (original.empty()) continue;
    catalogue.entries_.emplace_back(original, translation.data());
    catalogue.byOriginal_.emplace(original, translation.data());
  }
  return catalogue;
}

const char* MoCatalogue::Find(std::string_view original) const {
  const auto it = byOriginal_.find(original);
  return it == byOriginal_.end() || *it->second == '\0' ? nullptr : it->second;
}

}  // namespace platform::messages
