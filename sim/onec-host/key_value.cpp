#include "sim/onec-host/key_value.h"

#include <charconv>

namespace onec_host {
namespace {
// Digits with an optional sign, a decimal point and an exponent; no "inf", "nan" or hex.
bool LooksDecimal(const std::string& text) {
  if (text.empty()) return false;
  bool digit = false;
  for (char c : text) {
    if (c >= '0' && c <= '9')
      digit = true;
    else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E')
      return false;
  }
  return digit;
}
}  // namespace

KeyValue ParseKey(const std::string& key) {
  KeyValue value;
  const char* first = key.data();
  const char* last = first + key.size();
  if (first != last && *first == '+') ++first;  // from_chars takes no plus sign
  const bool number = LooksDecimal(key) && (first == last || *first != '-' || first == key.data());
  if (!number) return value;
  auto r = std::from_chars(first, last, value.integer);
  if (r.ec == std::errc() && r.ptr == last) {
    value.kind = KeyValue::Kind::Integer;
    return value;
  }
  auto d = std::from_chars(first, last, value.real);
  if (d.ec == std::errc() && d.ptr == last) value.kind = KeyValue::Kind::Real;
  return value;
}

}  // namespace onec_host
