// After any run of edits, the profile reads exactly as a fresh reading of its bytes: an
// edit reads again only the lines around it, and the lines after it must still be found.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/profile.h"

using platform::Profile;

namespace {

// Every section and key name the edits below use, so that a lookup covers each line.
const std::vector<std::string> kSections = {"A", "b", "GLOBALP", "VORLANCD0", "VORLANCD1", "new"};
const std::vector<std::string> kKeys = {"k", "fNum", "fHost", "x", "PN1"};

void ExpectReadsAsFresh(const Profile& edited, const std::string& what) {
  const Profile fresh = Profile::Parse(edited.Bytes());
  ASSERT_EQ(edited.Sections(), fresh.Sections()) << what;
  for (const auto& s : kSections) {
    EXPECT_EQ(edited.HasSection(s), fresh.HasSection(s)) << what << " [" << s << "]";
    for (const auto& k : kKeys) EXPECT_EQ(edited.Get(s, k), fresh.Get(s, k)) << what << " [" << s << "] " << k;
  }
}

TEST(ProfileEditIndex, EveryEditLeavesWhatAFreshReadingFinds) {
  // Line ends of every kind, a missing last one, a lone CR before a LF-ended line, comments,
  // blank lines, a repeated section, a byte order mark.
  const std::vector<std::string> files = {
      "",
      "[A]\r\nk=1\r\n; note\r\n\r\n[b]\r\nx=2\r\n",
      "\xEF\xBB\xBF[A]\nk=1\n[b]\nx=2",
      "[A]\rk=1\r[b]\rx=2\r",
      "[A]\rk=1\n[A]\nk=2\r\n[b]\r\n x = 3 \r",
      "; only a comment",
      "[GLOBALP]\r\nPN1=\"v\"\r\n[VORLANCD0]\r\nfNum=1\r\nfHost=h\r\n\r\n[VORLANCD1]\r\nfNum=2",
  };
  std::mt19937 random(1789);
  for (size_t f = 0; f < files.size(); ++f) {
    Profile p = Profile::Parse(files[f]);
    for (int step = 0; step < 300; ++step) {
      const std::string& s = kSections[random() % kSections.size()];
      const std::string& k = kKeys[random() % kKeys.size()];
      const std::string what = "file " + std::to_string(f) + ", step " + std::to_string(step);
      switch (random() % 8) {
        case 0:
          p.DeleteKey(s, k);
          break;
        case 1:
          p.EraseSection(s);
          break;
        case 2:
          p.Set(s, k, "");
          break;
        default:
          // Values that shrink and grow the line.
          p.Set(s, k, std::string(random() % 40, 'v') + std::to_string(step));
      }
      ExpectReadsAsFresh(p, what);
      if (HasFatalFailure() || HasFailure()) return;
    }
  }
}

}  // namespace
