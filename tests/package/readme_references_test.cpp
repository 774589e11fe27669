// The README and the Windows package's README refer to their sections by name; every such
// reference names a section that is there.
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "tests/support/source_tree.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_lines.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BuildDir;
using testing_support::LinesWithoutCr;
using testing_support::SourceDir;

// GitHub's anchor of a heading: lower case (ASCII), spaces to hyphens, punctuation dropped.
std::string Anchor(const std::string& heading) {
  std::string anchor;
  for (unsigned char c : heading) {
    if (c >= 'A' && c <= 'Z') anchor += static_cast<char>(c - 'A' + 'a');
    else if (c == ' ') anchor += '-';
    else if (c >= 0x80 || std::isalnum(c) || c == '-' || c == '_') anchor += static_cast<char>(c);
  }
  return anchor;
}

TEST(ReadmeReferences, EveryNamedSectionOfTheReadmeIsThere) {
  const std::string text = testing_support::ReadFile(SourceDir() + "/README.md");
  ASSERT_FALSE(text.empty());
  std::set<std::string> headings, anchors;
  for (const std::string& line : LinesWithoutCr(text)) {
    const auto hashes = line.find_first_not_of('#');
    if (hashes == 0 || hashes == std::string::npos || line[hashes] != ' ') continue;
    headings.insert(line.substr(hashes + 1));
    anchors.insert(Anchor(line.substr(hashes + 1)));
  }
  // "Section" below / above, «Раздел» ниже / выше, and links to #anchors.
  const std::regex named(R"re((?:"([^"\n]+)"|«([^\n]+?)») (?:below|above|ниже|выше))re");
  int references = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it, ++references) {
    const std::string name = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
    EXPECT_TRUE(headings.count(name)) << "README.md refers to the section \"" << name << "\", which is not there";
  }
  const std::regex link(R"re(\]\(#([^)]+)\))re");
  for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it, ++references)
    EXPECT_TRUE(anchors.count((*it)[1].str())) << "README.md links to #" << (*it)[1].str() << ", which is not there";
  EXPECT_GE(references, 2);
}

TEST(ReadmeReferences, EveryNamedSectionOfTheWindowsPackagesReadmeIsThere) {
  const std::string text = testing_support::ReadFile(SourceDir() + "/docs/windows-package-readme.txt");
  ASSERT_FALSE(text.empty());
  std::set<std::string> headings;
  for (const std::string& line : LinesWithoutCr(text))
    if (!line.empty() && line[0] != ' ') headings.insert(line);
  const std::regex named(R"re((?:see|см\.) (?:"([^"\n]+)"|«([^\n]+?)»))re");
  int references = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it, ++references) {
    const std::string name = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
    EXPECT_TRUE(headings.count(name)) << "the README refers to the section \"" << name << "\", which is not there";
  }
  EXPECT_GE(references, 2);
  // Both languages, the installer first in each.
  const auto russian = text.find("\nРусский\n"), english = text.find("\nEnglish\n");
  ASSERT_NE(russian, std::string::npos);
  ASSERT_NE(english, std::string::npos);
  EXPECT_LT(text.find("msiexec /i vorlancd-1.0.1-x64.msi /qn", russian), text.find("regsvr32", russian));
  EXPECT_LT(text.find("msiexec /i vorlancd-1.0.1-x64.msi /qn", english), text.find("regsvr32", english));
}

}  // namespace
