#pragma once
// Byte strings written as numbers, for wire formats full of 0xFF, CR and NUL.
#include <initializer_list>
#include <string>

namespace zetlc_test {

inline std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

}  // namespace zetlc_test
