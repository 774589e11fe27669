// settings.ini survives a process killed in the middle of saving it: after each of 1000
// kills at random moments the file holds exactly one whole version, never a mixture, and
// never an older one than the last that was seen.
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "platform/profile.h"
#include "tests/support/kill_loop.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::Profile;
using platform::ProfileFile;
using testing_support::TempDir;

constexpr int kDisplays = 12;

// What a save of version `v` writes, key by key, as the tool's save does: every display
// section and GLOBALP. Values change length with the version, so a file spliced from two
// versions cannot pass for either.
void PutVersion(Profile& p, long v) {
  const std::string tag = std::to_string(v);
  p.Set("GLOBALP", "Version", tag);
  for (int i = 0; i < kDisplays; ++i) {
    const std::string section = "VORLANCD" + std::to_string(i);
    p.Set(section, "fNum", std::to_string(v % 100000));
    p.Set(section, "fComBaudRate", tag);
    p.Set(section, "fComPortName", "/dev/ttyUSB" + tag + std::string(v % 40, 'x'));
    // Long values make a file of some 30 KiB, so that writing it takes more than one step.
    p.Set(section, "fHost", "host-" + tag + "-" + std::to_string(i) + std::string(2000 + v % 300, 'h'));
    p.Set(section, "fTypeWork", tag);
  }
}

std::string Expected(const std::string& original, long v) {
  Profile p = Profile::Parse(original);
  PutVersion(p, v);
  return p.Bytes();
}

int TemporaryFilesIn(const std::string& dir) {
  int count = 0;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = readdir(d)) {
    if (std::string(e->d_name).rfind(".settings.ini.", 0) == 0) ++count;
  }
  closedir(d);
  return count;
}

TEST(SettingsSaveKilled, TheFileIsAlwaysOneWholeVersion) {
  TempDir dir;
  const std::string path = dir.File("settings.ini");
  // A file as people keep it: a comment, CR LF line ends, a password the save leaves alone.
  const std::string original = "; till 3\r\n[GLOBALP]\r\nPN1=$pbkdf2-sha256$100000$c2FsdA==$a2V5\r\n";
  {
    ProfileFile first(path);
    first.Content() = Profile::Parse(original);
    PutVersion(first.Content(), 0);
    std::string error;
    ASSERT_TRUE(first.Save(error)) << error;
  }

  // The saving process: reread the file, write the next version, again and again.
  auto saveForever = [&] {
    ProfileFile settings(path);
    std::string error;
    for (;;) {
      if (!settings.Reload(error)) _exit(4);
      const long v = settings.Content().GetLeadingInteger("GLOBALP", "Version", -1);
      PutVersion(settings.Content(), v + 1);
      if (!settings.Save(error)) _exit(5);
    }
  };

  long last = 0;
  int advanced = 0;
  auto check = [&](int round) {
    const std::string bytes = testing_support::ReadFile(path);
    const long v = Profile::Parse(bytes).GetLeadingInteger("GLOBALP", "Version", -1);
    ASSERT_GE(v, last) << "round " << round << ": an older version came back";
    ASSERT_EQ(bytes, Expected(original, v)) << "round " << round << ": not one whole version";
    if (v > last) ++advanced;
    last = v;
  };

  // Kills spread over a few save cycles, however fast this machine and build are; a new
  // process takes longer for its first one.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i <= 20; ++i) {
    ProfileFile settings(path);
    std::string error;
    ASSERT_TRUE(settings.Reload(error)) << error;
    PutVersion(settings.Content(), i % 2 == 0 ? 0 : 1);  // ends at version 0
    ASSERT_TRUE(settings.Save(error)) << error;
  }
  const auto cycle = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) / 21;
  const auto maxDelay = std::max(std::chrono::microseconds(10000), 4 * cycle);

  const int killed = testing_support::RunKillLoop({1000, maxDelay, 12}, saveForever, check);
  EXPECT_EQ(killed, 1000);
  // The kills must have met saves: most rounds get at least one save done.
  EXPECT_GT(advanced, 200) << "versions written: " << last;
  // A save cut short leaves its temporary file behind, never the settings themselves.
  RecordProperty("versions", static_cast<int>(last));
  RecordProperty("temporary_files_left", TemporaryFilesIn(dir.Path()));
  std::printf("kills within %ld us: ", static_cast<long>(maxDelay.count()));
  std::printf("%d kills, %ld versions saved, %d rounds saw a new version, %d temporary files left\n", killed, last,
              advanced, TemporaryFilesIn(dir.Path()));
}

}  // namespace
