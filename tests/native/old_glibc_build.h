#pragma once
// The build of scripts/old-glibc-build that tests check and load: its directory (the
// environment's VORLAN_OLD_GLIBC_BUILD, else the one this build was configured with) and the
// modules it made (its 1c-modules.txt). Tests of it are skipped while it has not been made,
// unless the environment names it: scripts/test does, and then it must be there.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

class OldGlibcBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* named = std::getenv("VORLAN_OLD_GLIBC_BUILD");
    const bool mustExist = named != nullptr && *named != '\0';
    dir_ = mustExist ? named : VORLAN_OLD_GLIBC_BUILD_DEFAULT;
    std::ifstream list(dir_ + "/1c-modules.txt");
    for (std::string line; std::getline(list, line);)
      if (!line.empty()) modules_.push_back(line);
    if (!modules_.empty()) return;
    if (mustExist) FAIL() << dir_ << "/1c-modules.txt names no module: scripts/old-glibc-build " << dir_;
    GTEST_SKIP() << "no old-glibc build in " << dir_ << " (scripts/old-glibc-build makes it)";
  }

  std::string Module(const std::string& name) const { return dir_ + "/bin/" + name; }

  std::string dir_;
  std::vector<std::string> modules_;  // file names in dir_/bin
};
