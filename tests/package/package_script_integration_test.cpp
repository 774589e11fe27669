// scripts/package: the Debian package and the zip of the Windows build, from builds that
// are already made. The Windows build is stood in for by files of the same names.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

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
  EXPECT_EQ(testing_support::ReadFile(dir + "DisplayAdmin.conf"), "stand-in DisplayAdmin.conf\r\n");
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

TEST(PackageScript, MakesTheComponentZipWhoseManifestTheHostPicksItsModuleFrom) {
  TempDir win32, out, unpacked;
  testing_support::WriteFile(win32.File("VorlanCDNative.dll"), "stand-in VorlanCDNative.dll\n");
  const ProgramResult r = Package(out.Path(), win32.Path());
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  const std::string zip = out.File("vorlancd-1c-component-1.0.1.zip");
  ASSERT_TRUE(fs::exists(zip)) << r.out;
  const ProgramResult x = RunProgram("/usr/bin/env", {"cmake", "-E", "tar", "xf", zip}, "", unpacked.Path());
  ASSERT_EQ(x.exitCode, 0) << x.err;

  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(unpacked.Path())) files.insert(e.path().filename().string());
  EXPECT_EQ(files, (std::set<std::string>{"MANIFEST.XML", "VorlanCDNative_Linux_x86_64.so",
                                          "VorlanCDNative_Windows_x86.dll"}));
  const std::string manifest = testing_support::ReadFile(unpacked.File("MANIFEST.XML"));
  EXPECT_NE(manifest.find("<bundle xmlns=\"http://v8.1c.ru/8.2/addin/bundle\""), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("<component os=\"Linux\" path=\"VorlanCDNative_Linux_x86_64.so\" type=\"native\" "
                          "arch=\"x86_64\"/>"),
            std::string::npos)
      << manifest;
  EXPECT_NE(manifest.find("<component os=\"Windows\" path=\"VorlanCDNative_Windows_x86.dll\" type=\"native\" "
                          "arch=\"i386\"/>"),
            std::string::npos)
      << manifest;
  EXPECT_EQ(testing_support::ReadFile(unpacked.File("VorlanCDNative_Windows_x86.dll")), "stand-in VorlanCDNative.dll\n");

  // The platform's stand-in is given the unpacked directory and loads the module the
  // manifest names for its own system.
  testing_support::WriteFile(unpacked.File("settings.ini"), "");
  const ProgramResult host = RunProgram(testing_support::BinDir() + "/onec-host",
                                        {"--native", unpacked.Path(), "--english", "--trace", "version"});
  ASSERT_EQ(host.exitCode, 0) << host.err;
  EXPECT_EQ(host.out.substr(0, host.out.find('\n')), "1.0.1 (20.11.2017)");
  const ProgramResult settings =
      RunProgram(testing_support::BinDir() + "/onec-host", {"--native", unpacked.Path(), "settings"});
  EXPECT_EQ(settings.out, unpacked.File("settings.ini") + "\n") << settings.err;
}

TEST(PackageScript, WithoutAWindowsModuleTheComponentZipHoldsTheLinuxOne) {
  TempDir win32, out, unpacked;
  const ProgramResult r = Package(out.Path(), win32.Path());
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("the component ZIP has no Windows x86 module"), std::string::npos) << r.err;
  const ProgramResult x = RunProgram("/usr/bin/env", {"cmake", "-E", "tar", "xf", out.File("vorlancd-1c-component-1.0.1.zip")},
                                     "", unpacked.Path());
  ASSERT_EQ(x.exitCode, 0) << x.err;
  const std::string manifest = testing_support::ReadFile(unpacked.File("MANIFEST.XML"));
  EXPECT_NE(manifest.find("os=\"Linux\""), std::string::npos);
  EXPECT_EQ(manifest.find("os=\"Windows\""), std::string::npos) << manifest;
}

}  // namespace
