// Where a component object looks for settings.ini first.
#include <string>

#include <gtest/gtest.h>

#include "driver/component/settings_source.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

TEST(StartSettingsPath, BesideTheModuleFirstThenTheInstalledOnes) {
  TempDir dir;
  const std::string beside = dir.File("beside.ini"), first = dir.File("first.ini"), second = dir.File("second.ini");
  auto make = [](const std::string& path) { testing_support::WriteFile(path, "[GLOBALP]\n"); };
  using driver::component::StartSettingsPath;
  EXPECT_EQ(StartSettingsPath(beside, {first, second}), first) << "none exists: where the technician writes it";
  EXPECT_EQ(StartSettingsPath(beside, {}), beside) << "nothing installed";
  make(second);
  EXPECT_EQ(StartSettingsPath(beside, {first, second}), second);
  make(first);
  EXPECT_EQ(StartSettingsPath(beside, {first, second}), first);
  make(beside);
  EXPECT_EQ(StartSettingsPath(beside, {first, second}), beside);
  EXPECT_EQ(StartSettingsPath("", {first}), first) << "no module directory";
}

}  // namespace
