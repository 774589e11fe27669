// The conversion of a host's values to text that the Linux components use, against the
// system's own VariantChangeTypeEx in Russian regional settings, under Wine for both
// builds: booleans, dates, reals and integers, at the edges and thousands at random.
#include <cstdio>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "tests/support/wine_prefix.h"

namespace {

namespace fs = std::filesystem;

class WindowsValueText : public ::testing::TestWithParam<testing_support::WindowsArch> {};

TEST_P(WindowsValueText, AgreesWithTheSystemsConversionInRussianSettings) {
  if (testing_support::WindowsPartSkipped()) GTEST_SKIP() << "VORLAN_SKIP_WINDOWS=1";
  const std::string program = testing_support::WindowsBinDir(GetParam()) + "/../tests/value-text-compare.exe";
  ASSERT_TRUE(fs::exists(program)) << program << " of the Windows build is missing";
  testing_support::WinePrefix prefix(GetParam());
  ASSERT_TRUE(prefix.Ok()) << "the Wine prefix could not be made";
  fs::copy_file(program, prefix.Path() + "/drive_c/value-text-compare.exe");
  std::string out;
  EXPECT_EQ(prefix.Run("'C:\\value-text-compare.exe'", out), 0) << out;
  size_t agreed = 0, values = 0;
  const size_t at = out.rfind("agreed ");
  ASSERT_NE(at, std::string::npos) << out;
  ASSERT_EQ(std::sscanf(out.c_str() + at, "agreed %zu of %zu", &agreed, &values), 2) << out;
  EXPECT_EQ(agreed, values) << out;
  EXPECT_GT(values, 7000u) << "the table of values is that long";
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowsValueText,
                         ::testing::Values(testing_support::WindowsArch::X86, testing_support::WindowsArch::X64),
                         testing_support::ArchParamName);

}  // namespace
