// scripts/package: the Debian package and the zip of the Windows build, from builds that
// are already made. The Windows build is stood in for by files of the same names.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "driver/config.h"
#include "platform/profile.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramResult;
using testing_support::RunProgram;
using testing_support::TempDir;

std::string BuildDir() { return fs::canonical(testing_support::BinDir() + "/..").string(); }

// The source tree this build was configured from.
std::string SourceDir() {
  std::ifstream cache(BuildDir() + "/CMakeCache.txt");
  const std::string key = "VorlanCD_SOURCE_DIR:STATIC=";
  for (std::string line; std::getline(cache, line);)
    if (line.rfind(key, 0) == 0) return line.substr(key.size());
  return {};
}

ProgramResult Package(const std::string& out, const std::string& win32) {
  return RunProgram("/usr/bin/env", {"VORLAN_WIN32_BIN=" + win32, SourceDir() + "/scripts/package", "--no-build",
                                     BuildDir(), out});
}

const char* const kWindowsFiles[] = {"VorlanCDComServer.dll", "zetlc.dll", "displayctl.exe", "onec-host.exe",
                                     "DisplayAdmin.conf"};

TEST(PackageScript, MakesTheDebianPackageAndTheWindowsZip) {
  TempDir win32, out, unpacked;
  for (const char* f : kWindowsFiles) testing_support::WriteFile(win32.File(f), std::string("stand-in ") + f + "\n");
  const ProgramResult r = Package(out.Path(), win32.Path());
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_TRUE(fs::exists(out.File("vorlancd_1.0.1_amd64.deb"))) << r.out;
  const std::string zip = out.File("vorlancd-1.0.1-win32.zip");
  ASSERT_TRUE(fs::exists(zip)) << r.out;

  const ProgramResult x = RunProgram("/usr/bin/env", {"cmake", "-E", "tar", "xf", zip}, "", unpacked.Path());
  ASSERT_EQ(x.exitCode, 0) << x.err;
  const std::string dir = unpacked.File("vorlancd-1.0.1-win32/");
  for (const char* f : kWindowsFiles) EXPECT_TRUE(fs::exists(dir + f)) << f;
  EXPECT_EQ(testing_support::ReadFile(dir + "displayctl.exe"), "stand-in displayctl.exe\n");
  const std::string readme = testing_support::ReadFile(dir + "README.txt");
  EXPECT_NE(readme.find("regsvr32.exe C:\\VorlanCD\\VorlanCDComServer.dll\r\n"), std::string::npos);
  EXPECT_NE(readme.find("__stdcall"), std::string::npos);
  EXPECT_NE(readme.find("undecorated"), std::string::npos);
  EXPECT_EQ(readme.find("\n"), readme.find("\r\n") + 1) << "Windows line ends";
  EXPECT_NE(readme.find("system's ANSI code page"), std::string::npos) << readme;
  EXPECT_NE(readme.find("VORLANCD_CODEPAGE applies to the Linux\r\n  build only"), std::string::npos) << readme;
  EXPECT_EQ(testing_support::ReadFile(dir + "DisplayAdmin.conf"), "stand-in DisplayAdmin.conf\r\n");

  // The sample settings.ini: Windows line ends, and no display until one is switched on.
  const std::string sample = testing_support::ReadFile(dir + "settings.ini");
  ASSERT_FALSE(sample.empty());
  EXPECT_EQ(sample.find('\n'), sample.find("\r\n") + 1) << "Windows line ends";
  EXPECT_TRUE(driver::ReadDisplaySections(platform::Profile::Parse(sample)).empty()) << sample;
  // Taking away the "; " in front of a sample's lines, as the file says, gives both displays.
  std::string switchedOn;
  std::istringstream lines(sample);
  for (std::string line; std::getline(lines, line);)
    switchedOn += (line.rfind("; [", 0) == 0 || line.rfind("; f", 0) == 0 ? line.substr(2) : line) + "\n";
  const auto displays = driver::ReadDisplaySections(platform::Profile::Parse(switchedOn));
  ASSERT_EQ(displays.size(), 2u) << switchedOn;
  EXPECT_EQ(displays[0].number, "1");
  EXPECT_FALSE(displays[0].useTcp);
  EXPECT_EQ(displays[0].connectionName, "COM1");
  EXPECT_EQ(displays[1].number, "2");
  EXPECT_TRUE(displays[1].useTcp);
  EXPECT_EQ(displays[1].connectionName, "192.168.0.200");
  EXPECT_EQ(displays[1].connectionValue, 20108);
}

TEST(PackageScript, WithoutAWindowsBuildOnlyTheDebianPackageIsMade) {
  TempDir win32, out;
  testing_support::WriteFile(win32.File("VorlanCDComServer.dll"), "only this one");
  const ProgramResult r = Package(out.Path(), win32.Path());
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_TRUE(fs::exists(out.File("vorlancd_1.0.1_amd64.deb")));
  EXPECT_FALSE(fs::exists(out.File("vorlancd-1.0.1-win32.zip")));
  EXPECT_NE(r.err.find("no Windows zip: zetlc.dll displayctl.exe onec-host.exe DisplayAdmin.conf not in"),
            std::string::npos)
      << r.err;
}

}  // namespace
