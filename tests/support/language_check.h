#pragma once
// Checks of a program's text as a reader sees it: lines no wider than a terminal, and no
// English word left standing between Russian ones in a Russian line.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// The characters (not bytes) of a UTF-8 line.
std::size_t Utf8Length(std::string_view line);

// The lines of `text` longer than `width` characters.
std::vector<std::string> LinesWiderThan(std::string_view text, std::size_t width);

// The English words of `line` that have a Russian word somewhere before them and somewhere
// after them. Not words in this sense: what stands in quotes («», ""), code and names of
// files or options (anything with a digit or a sign inside: settings.ini, --json, Ctrl-C,
// %s), identifiers written in CamelCase (fNum, DisplayAdmin), single letters, the program's
// name, the names of systems and the abbreviations a technician reads as they are (UDP,
// JSON, MAC, Windows).
std::vector<std::string> EnglishWordsAmidRussian(std::string_view line);

}  // namespace testing_support
