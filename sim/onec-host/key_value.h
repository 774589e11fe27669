#pragma once
// How the host passes a key typed on the command line: a whole number as an integer, a
// decimal real as a real, anything else as text (a script's Число or Строка).
#include <cstdint>
#include <string>

namespace onec_host {

struct KeyValue {
  enum class Kind { Integer, Real, Text };
  Kind kind = Kind::Text;
  int64_t integer = 0;
  double real = 0;
};

KeyValue ParseKey(const std::string& key);

}  // namespace onec_host
