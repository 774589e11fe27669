// The lenient Base64 reader, against the rules it implements, written out the slow way:
// skip what is not in the alphabet, take groups of four, "=" in the third or fourth
// place ends everything, an incomplete last group is dropped. And the writer's output
// reads back as what was written.
#include <string>
#include <string_view>

#include "admin/core/base64.h"
#include "fuzz/fuzz_check.h"

namespace {

int SymbolValue(char c) {
  static const std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (c == '=') return 64;
  const size_t at = alphabet.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

std::string SlowDecode(std::string_view text) {
  std::string out;
  std::string symbols;
  for (char c : text) {
    const int v = SymbolValue(c);
    if (v >= 0) symbols += static_cast<char>(v);
  }
  for (size_t i = 0; i + 4 <= symbols.size(); i += 4) {
    // A fill symbol in the first two places counts as 0 there.
    const int a = symbols[i] == 64 ? 0 : symbols[i];
    const int b = symbols[i + 1] == 64 ? 0 : symbols[i + 1];
    const int c = symbols[i + 2];
    const int d = symbols[i + 3];
    out += static_cast<char>((a << 2 | b >> 4) & 0xFF);
    if (c == 64) break;
    out += static_cast<char>((b << 4 | c >> 2) & 0xFF);
    if (d == 64) break;
    out += static_cast<char>((c << 6 | d) & 0xFF);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string stream = "left over from before";
  admin::Base64Decode(text, stream);
  FUZZ_CHECK(stream == SlowDecode(text));

  const std::string encoded = admin::Base64Encode(text);
  FUZZ_CHECK(encoded.size() % 4 == 0);
  FUZZ_CHECK(admin::Base64Decode(encoded) == text);
  return 0;
}
