#pragma once
// GUID: 16 bytes as COM lays them out, with the braced text form
// "{7C2A9E14-5B3D-4F81-9A06-D3E5B1C47F28}" the registry uses.
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/types.h"

namespace com {

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16);

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

bool operator==(const GUID& a, const GUID& b);
inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }

// Exactly 38 characters: braces, 8-4-4-4-12 hexadecimal digits of either case.
std::optional<GUID> ParseGuid(std::string_view text);
std::optional<GUID> ParseGuid(std::u16string_view text);
// Upper-case braced text.
std::string GuidToString(const GUID& guid);

// For constants written from their text; an ill-formed literal stops the build.
consteval GUID MakeGuid(const char (&text)[39]) {
  auto hex = [](char c) -> unsigned {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    throw "not a hexadecimal digit";
  };
  auto field = [&](int from, int digits) -> uint64_t {
    uint64_t v = 0;
    for (int i = 0; i < digits; ++i) v = v << 4 | hex(text[from + i]);
    return v;
  };
  if (text[0] != '{' || text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-' || text[37] != '}')
    throw "not a braced GUID";
  GUID g{};
  g.Data1 = static_cast<uint32_t>(field(1, 8));
  g.Data2 = static_cast<uint16_t>(field(10, 4));
  g.Data3 = static_cast<uint16_t>(field(15, 4));
  g.Data4[0] = static_cast<uint8_t>(field(20, 2));
  g.Data4[1] = static_cast<uint8_t>(field(22, 2));
  for (int i = 0; i < 6; ++i) g.Data4[2 + i] = static_cast<uint8_t>(field(25 + 2 * i, 2));
  return g;
}

}  // namespace com
