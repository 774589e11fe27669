// The COM module's resources as the resource compiler and widl read them from the source tree:
// the string table must hold exactly the member table's COM names (on Windows the component
// reads its names from there), and the type library must carry the component's identity and
// the host's interface identifiers as the code declares them.
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "driver/com_component/onec.h"
#include "driver/component/addin_identity.h"
#include "driver/component/addin_members.h"
#include "platform/com/guid.h"
#include "platform/unicode_text.h"
#include "tests/support/source_tree.h"

namespace {

using namespace driver;

std::string SourceFile(const std::string& path) {
  std::ifstream in(testing_support::SourceDir() + "/" + path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A wide string literal of a resource script: ASCII with \xHHHH escapes.
std::u16string WideLiteral(const std::string& literal) {
  std::u16string text;
  for (size_t i = 0; i < literal.size(); ++i) {
    if (literal[i] == '\\' && i + 5 < literal.size() && literal[i + 1] == 'x') {
      text += static_cast<char16_t>(std::stoul(literal.substr(i + 2, 4), nullptr, 16));
      i += 5;
    } else {
      text += static_cast<char16_t>(static_cast<unsigned char>(literal[i]));
    }
  }
  return text;
}

std::map<uint32_t, std::u16string> ComNames() {
  std::map<uint32_t, std::u16string> names;
  for (const component::AddInMember& member : component::kAddInMembers)
    if (member.nameString != 0) names[member.nameString] = std::u16string(member.names);
  return names;
}

TEST(AddInResources, StringTableHoldsTheMemberTablesComNames) {
  const std::string rc = SourceFile("driver/com_component/addin.rc");
  ASSERT_FALSE(rc.empty());
  const size_t begin = rc.find("STRINGTABLE");
  ASSERT_NE(begin, std::string::npos);
  const size_t end = rc.find("END", begin);
  const std::string table = rc.substr(begin, end - begin);

  std::map<uint32_t, std::u16string> entries;
  const std::regex entry(R"((\d+)\s+L"([^"]*)\")");
  for (std::sregex_iterator it(table.begin(), table.end(), entry), last; it != last; ++it)
    entries[static_cast<uint32_t>(std::stoul((*it)[1]))] = WideLiteral((*it)[2]);
  EXPECT_EQ(entries, ComNames());

  // The readable copy in the comment above the table says the same.
  std::map<uint32_t, std::u16string> comment;
  const std::regex shown(R"(//\s+(\d+) "([^"]*)\")");
  const std::string head = rc.substr(0, begin);
  for (std::sregex_iterator it(head.begin(), head.end(), shown), last; it != last; ++it)
    comment[static_cast<uint32_t>(std::stoul((*it)[1]))] = platform::unicode::Utf8ToUtf16((*it)[2].str());
  EXPECT_EQ(comment, ComNames());
}

TEST(AddInResources, TypeLibraryCarriesTheDeclaredIdentifiers) {
  const std::string idl = SourceFile("driver/com_component/addin.idl");
  ASSERT_FALSE(idl.empty());
  // Every declaration with a uuid: its name and its attributes.
  std::map<std::string, std::string> attributes;
  const std::regex declaration(R"(\[([^\]]*uuid\([^\]]*)\]\s*(?:library|coclass|interface)\s+(\w+))");
  for (std::sregex_iterator it(idl.begin(), idl.end(), declaration), last; it != last; ++it)
    attributes[(*it)[2]] = (*it)[1];
  const auto uuid = [&](const std::string& name) {
    std::smatch match;
    const std::string& text = attributes[name];
    return std::regex_search(text, match, std::regex(R"(uuid\(([0-9A-Fa-f-]+)\))")) ? "{" + match[1].str() + "}"
                                                                                     : std::string("(none)");
  };
  struct Case {
    const char* name;
    com::GUID guid;
  };
  const Case cases[] = {
      {"AddInLib", component::LIBID_AddIn},
      {"AddIn", component::CLSID_AddIn},
      {"IInitDone", onec::IInitDone::kIid},
      {"ILanguageExtender", onec::ILanguageExtender::kIid},
      {"IPropertyProfile", onec::IPropertyProfile::kIid},
      {"IAsyncEvent", onec::IAsyncEvent::kIid},
      {"IStatusLine", onec::IStatusLine::kIid},
  };
  for (const Case& c : cases) EXPECT_EQ(uuid(c.name), com::GuidToString(c.guid)) << c.name;
  EXPECT_NE(attributes["AddInLib"].find(std::string("helpstring(\"") + component::kTypeLibraryName + "\")"),
            std::string::npos);
  EXPECT_NE(attributes["AddInLib"].find(std::string("version(") + component::kTypeLibraryVersion + ")"),
            std::string::npos);
}

}  // namespace
