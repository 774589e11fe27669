// The registry store survives a process killed while registering: after each of 1000 kills
// at random moments the store reads as a store, holds the component's keys written before,
// and holds exactly one whole version of the key being rewritten.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "platform/com/registry.h"
#include "platform/com/registry_tree.h"
#include "tests/support/kill_loop.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

constexpr char kKey[] = "VorlanStress\\Version";
constexpr char kClassKey[] = "CLSID\\{7C2A9E14-5B3D-4F81-9A06-D3E5B1C47F28}\\InprocServer32";

// Values change length with the version, so that a store spliced from two cannot pass for either.
std::string Fill(long v, int part) { return std::string(1500 + (v * 7 + part) % 500, static_cast<char>('a' + (v + part) % 26)); }

void CommitVersion(long v) {
  com::ClassesRootEdit edit;
  edit.SetString(kKey, "", std::to_string(v));
  for (int part = 0; part < 16; ++part) edit.SetString(kKey, "fill" + std::to_string(part), Fill(v, part));
  std::string error;
  if (edit.Commit(error) != com::S_OK) _exit(4);
}

class RegistryStoreKilled : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = getenv("VORLANCD_REGISTRY")) old_ = old;
    setenv("VORLANCD_REGISTRY", dir_.File("classes.reg").c_str(), 1);
  }
  void TearDown() override { old_.empty() ? unsetenv("VORLANCD_REGISTRY") : setenv("VORLANCD_REGISTRY", old_.c_str(), 1); }
  TempDir dir_;
  std::string old_;
};

TEST_F(RegistryStoreKilled, TheStoreIsAlwaysOneWholeVersion) {
  const std::string path = com::RegistryStorePath();
  {
    com::ClassesRootEdit edit;
    edit.SetString(kClassKey, "", "/opt/vorlancd/VorlanCDComServer.so");
    edit.SetString(kClassKey, "ThreadingModel", "both");
    std::string error;
    ASSERT_EQ(edit.Commit(error), com::S_OK) << error;
  }
  CommitVersion(0);

  auto registerForever = [] {
    for (;;) {
      const long v = std::stol(com::ClassesRootGetString(kKey, "").value_or("-10"));
      if (v < 0) _exit(5);
      CommitVersion(v + 1);
    }
  };

  long last = 0;
  int advanced = 0;
  auto check = [&](int round) {
    com::RegistryTree tree;
    std::string error;
    ASSERT_TRUE(com::RegistryTree::Parse(testing_support::ReadFile(path), tree, error))
        << "round " << round << ": " << error;
    ASSERT_EQ(tree.GetString(kClassKey, ""), "/opt/vorlancd/VorlanCDComServer.so") << "round " << round;
    ASSERT_EQ(tree.GetString(kClassKey, "ThreadingModel"), "both") << "round " << round;
    const auto version = tree.GetString(kKey, "");
    ASSERT_TRUE(version.has_value()) << "round " << round;
    const long v = std::stol(*version);
    ASSERT_GE(v, last) << "round " << round << ": an older version came back";
    for (int part = 0; part < 16; ++part)
      ASSERT_EQ(tree.GetString(kKey, "fill" + std::to_string(part)), Fill(v, part)) << "round " << round << " part " << part;
    if (v > last) ++advanced;
    last = v;
  };

  // Kills spread over a few registration cycles, however fast this machine and build are; a
  // new process takes longer for its first one.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i <= 20; ++i) CommitVersion(i % 2);  // every commit changes the store; ends at 0
  const auto cycle = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) / 21;
  const auto maxDelay = std::max(std::chrono::microseconds(10000), 4 * cycle);

  const int killed = testing_support::RunKillLoop({1000, maxDelay, 21}, registerForever, check);
  EXPECT_EQ(killed, 1000);
  EXPECT_GT(advanced, 200) << "versions written: " << last;
  std::printf("kills within %ld us: %d kills, %ld versions committed, %d rounds saw a new version\n",
              static_cast<long>(maxDelay.count()), killed, last, advanced);
}

}  // namespace
