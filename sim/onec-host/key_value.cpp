#include "sim/onec-host/key_value.h"

#include <charconv>
#include <locale>
#include <sstream>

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
  // One sign at most ("+-5" and "++5" are texts).
  const bool number = LooksDecimal(key) && (first == last || first == key.data() || (*first != '-' && *first != '+'));
  if (!number) return value;
  auto r = std::from_chars(first, last, value.integer);
  if (r.ec == std::errc() && r.ptr == last) {
    value.kind = KeyValue::Kind::Integer;
    return value;
  }
  // A stream in the classic locale reads a real whatever the locale (and on every compiler
  // we build with); it fails, as it should, on a value out of range or text left over.
  std::istringstream text(std::string(first, last));
  text.imbue(std::locale::classic());
  double real = 0;
  if (text >> real && text.peek() == std::char_traits<char>::eof()) {
    value.real = real;
    value.kind = KeyValue::Kind::Real;
  }
  return value;
}

}  // namespace onec_host
