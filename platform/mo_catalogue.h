#pragma once
// A compiled message catalogue in GNU gettext's .mo form, read by our own code where the
// system offers no gettext (Windows): the translation of each message by its original text.
// Portable code, the same on every system.
#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::messages {

class MoCatalogue {
 public:
  // The catalogue in `bytes` (copied), in either byte order; nothing when they are not a
  // .mo file whose tables and zero-terminated strings all lie inside them.
  static std::optional<MoCatalogue> Parse(std::string_view bytes);

  // The translation of `original`, or null when the catalogue has none (or an empty one).
  // A message with plural forms is found by its singular and gives its first form.
  const char* Find(std::string_view original) const;

  // Every message but the catalogue's header, with its translation, in the file's order.
  const std::vector<std::pair<std::string_view, const char*>>& Entries() const { return entries_; }

 private:
  MoCatalogue() = default;

  std::vector<char> bytes_;  // the strings point into it; a move keeps them where they are
  std::vector<std::pair<std::string_view, const char*>> entries_;
  std::unordered_map<std::string_view, const char*> byOriginal_;
};

}  // namespace platform::messages
