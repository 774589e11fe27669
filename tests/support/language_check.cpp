#include "tests/support/language_check.h"

#include <algorithm>
#include <set>

namespace testing_support {
namespace {

const std::set<std::string, std::less<>>& Names() {
  static const std::set<std::string, std::less<>> names = {
      "displayctl", "Windows", "Linux", "Wine", "Debian", "ANSI", "COM",   "CR",  "HEX",    "ID",     "INI",
      "IP",         "JSON",    "LF",    "MAC",  "OK",     "RFC",  "TCP",   "UDP", "USB",    "UTF",    "WPARAM",
      "LPARAM",
  };
  return names;
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Cyrillic letters are U+0400-U+04FF: lead bytes D0-D3 in UTF-8.
bool HasCyrillic(std::string_view word) {
  return std::any_of(word.begin(), word.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0xD0 && b <= 0xD3;
  });
}

bool IsEnglishWord(std::string_view word) {
  if (word.size() < 2) return false;
  if (!std::all_of(word.begin(), word.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }))
    return false;
  for (std::size_t i = 1; i < word.size(); ++i)
    if (word[i - 1] >= 'a' && word[i - 1] <= 'z' && word[i] >= 'A' && word[i] <= 'Z') return false;  // CamelCase
  return Names().count(word) == 0;
}

// The line without what stands in quotes.
std::string WithoutQuotes(std::string_view line) {
  std::string out;
  for (std::size_t i = 0; i < line.size();) {
    const std::string_view rest = line.substr(i);
    std::string_view close;
    if (rest.starts_with("«")) close = "»";
    if (rest.starts_with("\"")) close = "\"";
    const std::size_t open = close.empty() ? 0 : (close == "»" ? std::string_view("«").size() : 1);
    const std::size_t end = close.empty() ? std::string_view::npos : rest.find(close, open);
    if (end == std::string_view::npos) {
      out += line[i++];
      continue;
    }
    out += ' ';
    i += end + close.size();
  }
  return out;
}

}  // namespace

std::size_t Utf8Length(std::string_view line) {
  return static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char c) { return !IsContinuationByte(c); }));
}

std::vector<std::string> LinesWiderThan(std::string_view text, std::size_t width) {
  std::vector<std::string> wide;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (Utf8Length(line) > width) wide.emplace_back(line);
    start = end + 1;
  }
  return wide;
}

std::vector<std::string> EnglishWordsAmidRussian(std::string_view line) {
  const std::string text = WithoutQuotes(line);
  std::vector<std::string> words;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find_first_of(" \t", start), text.size());
    std::string word = text.substr(start, end - start);
    start = end + 1;
    // Punctuation around a word is not part of it; a sign inside is.
    const std::string around = "()[]{},.;:!?";
    while (!word.empty() && around.find(word.front()) != std::string::npos) word.erase(0, 1);
    while (!word.empty() && around.find(word.back()) != std::string::npos) word.pop_back();
    if (!word.empty()) words.push_back(std::move(word));
  }
  std::vector<std::string> amid;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!IsEnglishWord(words[i])) continue;
    const bool before = std::any_of(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(i), HasCyrillic);
    const bool after = std::any_of(words.begin() + static_cast<std::ptrdiff_t>(i) + 1, words.end(), HasCyrillic);
    if (before && after) amid.push_back(words[i]);
  }
  return amid;
}

}  // namespace testing_support
