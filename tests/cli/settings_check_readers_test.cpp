// displayctl check names the integer values that the driver and DisplayAdmin read
// differently: DisplayAdmin writes its own reading back at its next save, and the display
// then behaves otherwise though nobody changed it.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

#include "cli/settings_check.h"
#include "formats/settings_ini.h"
#include "platform/profile.h"

namespace {

const settings_ini::IntegerKey& Key(const std::string& name) {
  namespace key = settings_ini;
  for (const key::IntegerKey* k : {&key::kNum, &key::kType, &key::kIsComPort, &key::kComBaudRate, &key::kTCPPort,
                                   &key::kLeaveConnect, &key::kTypeWork})
    if (name == k->name) return *k;
  throw std::invalid_argument(name);
}

// The readers-disagree finding of the section, if it has one.
const cli::Finding* Disagreement(const std::vector<cli::DisplayVerdict>& verdicts, const std::string& section) {
  for (const auto& d : verdicts)
    if (d.section == section)
      for (const auto& f : d.findings)
        if (f.issue == cli::Issue::ReadersDisagree) return &f;
  return nullptr;
}

TEST(CheckReaders, IntegerValuesTheTwoReadersReadDifferently) {
  const struct {
    const char* key;
    const char* value;
    int32_t driver;  // what the driver reads
    int32_t tool;    // what DisplayAdmin reads
    bool warned;
    const char* written = "";  // what DisplayAdmin's next save writes, when warned
  } cases[] = {
      // The driver takes the leading digits and gives 0 for nothing numeric; DisplayAdmin
      // takes the whole value as a number, decimal or hexadecimal, or its default.
      {"fIsComPort", "0x", 0, 1, true, "1"},            // the driver: TCP; DisplayAdmin: serial
      {"fIsComPort", "$FFFFFFFF", 0, -1, true, "255"},  // its flag keeps the low byte
      {"fIsComPort", "0x10", 0, 16, true, "16"},
      {"fIsComPort", "12abc", 12, 1, false},            // serial to both: a save changes nothing
      {"fIsComPort", "-0", 0, 0, false},
      {"fLeaveConnect", "0x10", 0, 16, true, "16"},
      {"fLeaveConnect", "1x", 1, 0, true, "0"},
      {"fComBaudRate", "12abc", 12, 4800, true, "4800"},
      {"fComBaudRate", " 7", 7, 7, false},              // values lose their blanks
      {"fComBaudRate", "-0", 0, 0, false},
      {"fComBaudRate", "0x10", 0, 16, true, "16"},
      {"fComBaudRate", "99999999999", 1215752191, 4800, true, "4800"},  // modulo 2^32; out of range
      {"fComBaudRate", "$FFFFFFFF", 0, -1, true, "-1"},
      {"fComBaudRate", "9600", 9600, 9600, false},
      {"fTCPPort", "0x4E8C", 0, 20108, true, "20108"},
      {"fType", "0x", 0, 0, false},
      {"fNum", "0x10", 0, 16, true, "16"},
      {"fNum", "+5", 5, 5, false},
      {"fTypeWork", "0x", 0, 1, false},                 // the driver does not read it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    std::map<std::string, std::string> keys{
        {"fNum", "1"}, {"fIsComPort", "0"}, {"fHost", "127.0.0.1"}, {"fComPortName", "/nonexistent/tty"}};
    keys[c.key] = c.value;
    std::string text = "[VORLANCD0]\n";
    for (const auto& [key, value] : keys) text += key + "=" + value + "\n";
    const platform::Profile settings = platform::Profile::Parse(text);
    const settings_ini::IntegerKey& k = Key(c.key);
    EXPECT_EQ(settings.GetLeadingInteger("VORLANCD0", k.name, k.driverDefault), c.driver);
    EXPECT_EQ(settings.GetWholeInteger("VORLANCD0", k.name, k.toolDefault), c.tool);
    const auto verdicts = cli::CheckSettings(settings, false);
    const cli::Finding* f = Disagreement(verdicts, "VORLANCD0");
    ASSERT_EQ(f != nullptr, c.warned);
    if (!f) continue;
    EXPECT_EQ(f->readings.key, std::string(c.key));
    EXPECT_EQ(f->readings.value, c.value[0] == ' ' ? c.value + 1 : c.value);
    EXPECT_EQ(f->readings.driver, c.driver);
    EXPECT_EQ(f->readings.tool, c.tool);
    EXPECT_EQ(f->readings.written, c.written);
    EXPECT_FALSE(cli::Blocks(f->issue)) << "the texts still go out";
  }
}

// An empty fNum ends the driver's list (its default); DisplayAdmin reads 0 and writes it,
// and from then on the driver reads this section and the ones after it.
TEST(CheckReaders, AnEmptyNumberEndsTheDriversListButNotDisplayAdmins) {
  const platform::Profile settings = platform::Profile::Parse(
      "[VORLANCD0]\nfNum=1\nfComPortName=/nonexistent/tty\n[VORLANCD1]\nfNum=\nfComPortName=/nonexistent/tty\n"
      "[VORLANCD2]\nfNum=3\nfComPortName=/nonexistent/tty\n[VORLANCD4]\nfNum=0x10\n");
  const auto verdicts = cli::CheckSettings(settings, false);
  EXPECT_EQ(Disagreement(verdicts, "VORLANCD0"), nullptr);
  const cli::Finding* f = Disagreement(verdicts, "VORLANCD1");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->readings.driver, -12345);
  EXPECT_EQ(f->readings.tool, 0);
  EXPECT_EQ(f->readings.written, "0");
  EXPECT_EQ(Disagreement(verdicts, "VORLANCD2"), nullptr);
  EXPECT_EQ(Disagreement(verdicts, "VORLANCD4"), nullptr) << "after the gap: DisplayAdmin does not load it";
}

}  // namespace
