// The dotted address and mask reader of the converter settings. Input: one byte choosing
// the limit (254 for an address, 255 for a mask), then the text the user typed.
// Checks: the conversion fails exactly when one of the first four components does not
// fit a signed 64-bit number; otherwise every part is within the limit, the text is the
// parts joined by dots, and reading the normalised text again changes nothing.
#include <string>

#include "admin/core/discovery/dotted_address.h"
#include "fuzz/fuzz_check.h"

namespace {

bool FitsInt64(const std::string& digits) {
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return true;
  const std::string significant = digits.substr(first);
  if (significant.size() != 19) return significant.size() < 19;
  return significant <= "9223372036854775807";
}

// Whether any of the first four components overflows, splitting the way the reader does.
bool AnyComponentOverflows(const std::string& text) {
  std::string digits;
  int dots = 0;
  for (const char c : text + ".") {
    if (c == '.') {
      if (++dots > 4) break;
      if (!FitsInt64(digits)) return true;
      digits.clear();
    } else if (c >= '0' && c <= '9') {
      digits += c;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int64_t limit = data[0] & 1 ? admin::discovery::kMaskLimit : admin::discovery::kAddressLimit;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  admin::discovery::DottedAddress address;
  std::string error;
  const bool ok = admin::discovery::ParseDottedAddress(text, limit, address, error);
  FUZZ_CHECK(ok == !AnyComponentOverflows(text));
  if (!ok) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  for (const uint8_t part : address.parts) FUZZ_CHECK(part <= limit);
  FUZZ_CHECK(address.text == admin::discovery::DottedText(address.parts));
  admin::discovery::DottedAddress again;
  FUZZ_CHECK(admin::discovery::ParseDottedAddress(address.text, limit, again, error));
  FUZZ_CHECK(again.parts == address.parts && again.text == address.text);
  return 0;
}
