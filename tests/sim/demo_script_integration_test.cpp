// scripts/demo, the README's first command, run against this build without rebuilding:
// unattended, both results 0, both displays showing their rows, nothing left behind.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The source tree this build was configured from, as CMake recorded it.
std::string SourceDir(const fs::path& buildDir) {
  std::ifstream cache(buildDir / "CMakeCache.txt");
  const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
  for (std::string line; std::getline(cache, line);)
    if (line.rfind(key, 0) == 0) return line.substr(key.size());
  return {};
}

TEST(DemoScript, ShowsTheRoadOfOneTextAndCleansUp) {
  const fs::path buildDir = fs::path(testing_support::BinDir()).parent_path();
  const std::string source = SourceDir(buildDir);
  ASSERT_FALSE(source.empty());
  testing_support::ProgramResult r =
      testing_support::RunProgram("/bin/bash", {source + "/scripts/demo", "--no-build", buildDir.string()});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("onec-host send 5 \"Товар тест\\r\\n1х2.34\\r\\n567.89\"\n  result: 0\n"
                       "  frame |     Товар тест     |1х2.34        567.89|\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("onec-host send 6 \"ВРЕМЯ: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  result: 0\n  frame |  ВРЕМЯ: "), std::string::npos) << r.out;

  // Its directory, named in the output, is gone again.
  const size_t at = r.out.find("/tmp/vorlancd-demo-");
  ASSERT_NE(at, std::string::npos);
  const std::string demoDir = r.out.substr(at, r.out.find('/', at + std::string("/tmp/").size()) - at);
  EXPECT_FALSE(fs::exists(demoDir)) << demoDir;
}

}  // namespace
