// scripts/package: the Debian package, the zip of the Windows builds and the Windows Installer
// packages, from builds that are already made. The Windows builds are stood in for by files of
// the same names.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/xml.h"
#include "tests/support/display_sim_process.h"

#include "driver/core/display_sections.h"
#include "platform/profile.h"
#include "tests/support/program_run.h"
#include "tests/support/source_tree.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BuildDir;
using testing_support::SourceDir;
using testing_support::ProgramResult;
using testing_support::RunProgram;
using testing_support::TempDir;

// The Linux module of the component ZIP comes from `linuxModules`: the old-glibc build's, stood
// in for by this build's own (it loads here alike).
ProgramResult Package(const std::string& out, const std::string& win32, const std::string& win64,
                      const std::string& linuxModules = testing_support::BinDir()) {
  return RunProgram("/usr/bin/env", {"VORLAN_WIN32_BIN=" + win32, "VORLAN_WIN64_BIN=" + win64,
                                     "VORLAN_OLD_GLIBC_BIN=" + linuxModules, SourceDir() + "/scripts/package",
                                     "--no-build", BuildDir(), out});
}

const char* const kWindowsFiles[] = {"VorlanCDComServer.dll", "zetlc.dll",     "DisplayAdmin.exe",
                                     "displayctl.exe",        "onec-host.exe", "DisplayAdmin.conf"};

// The stand-in of `file` of the build of `arch`.
std::string StandIn(const std::string& arch, const std::string& file) { return "stand-in " + arch + " " + file + "\n"; }

TEST(PackageScript, MakesTheDebianPackageAndTheWindowsZip) {
  TempDir win32, win64, out, unpacked;
  for (const char* f : kWindowsFiles) {
    testing_support::WriteFile(win32.File(f), StandIn("x86", f));
    testing_support::WriteFile(win64.File(f), StandIn("x64", f));
  }
  const ProgramResult r = Package(out.Path(), win32.Path(), win64.Path());
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  for (const char* deb : {"vorlancd_1.0.1-1_amd64.deb", "vorlancd-admin_1.0.1-1_amd64.deb", "vorlancd-tools_1.0.1-1_amd64.deb"})
    EXPECT_TRUE(fs::exists(out.File(deb))) << deb << r.out;
  const std::string zip = out.File("vorlancd-1.0.1-windows.zip");
  ASSERT_TRUE(fs::exists(zip)) << r.out;
  // The Windows Installer packages beside it (their tables: windows_installer_tables_test).
  EXPECT_TRUE(fs::exists(out.File("vorlancd-1.0.1-x64.msi"))) << r.out << r.err;
  EXPECT_TRUE(fs::exists(out.File("vorlancd-1.0.1-x86.msi"))) << r.out << r.err;

  const ProgramResult x = RunProgram("/usr/bin/env", {"cmake", "-E", "tar", "xf", zip}, "", unpacked.Path());
  ASSERT_EQ(x.exitCode, 0) << x.err;
  const std::string dir = unpacked.File("vorlancd-1.0.1-windows/");
  // Each folder is a complete installation of its own bitness, with a settings.ini of its own.
  const std::string sample = testing_support::ReadFile(SourceDir() + "/config/settings.ini");
  for (const std::string arch : {"x86", "x64"}) {
    for (const char* f : kWindowsFiles) {
      const std::string expected = StandIn(arch, f);
      EXPECT_EQ(testing_support::ReadFile(dir + arch + "/" + f),
                std::string(f) == "DisplayAdmin.conf" ? expected.substr(0, expected.size() - 1) + "\r\n" : expected)
          << arch << "/" << f;
    }
    const std::string settings = testing_support::ReadFile(dir + arch + "/settings.ini");
    EXPECT_FALSE(settings.empty()) << arch;
    EXPECT_EQ(settings.find("\n"), settings.find("\r\n") + 1) << arch << ": Windows line ends";
    std::string lf = settings;
    std::erase(lf, '\r');
    EXPECT_EQ(lf, sample) << arch;
  }

  const std::string readme = testing_support::ReadFile(dir + "README.txt");
  for (const char* expected : {"the bitness of the 1C client, not that of Windows",
                               "C:\\VorlanCD\\x86\\settings.ini", "C:\\VorlanCD\\x64\\settings.ini",
                               "%SystemRoot%\\SysWOW64\\regsvr32.exe C:\\VorlanCD\\x86\\VorlanCDComServer.dll\r\n",
                               "%SystemRoot%\\System32\\regsvr32.exe C:\\VorlanCD\\x64\\VorlanCDComServer.dll\r\n",
                               "__stdcall", "undecorated", "C:\\VorlanCD\\x86\\DisplayAdmin.exe"})
    EXPECT_NE(readme.find(expected), std::string::npos) << expected;
  EXPECT_EQ(readme.find("\n"), readme.find("\r\n") + 1) << "Windows line ends";
  EXPECT_NE(readme.find("system's ANSI code page"), std::string::npos) << readme;
  EXPECT_NE(readme.find("VORLANCD_CODEPAGE applies to the Linux\r\n  build only"), std::string::npos) << readme;

  // The sample settings.ini holds no display until one is switched on; taking away the ";"
  // in front of a sample's lines, as the file says, gives both displays.
  EXPECT_TRUE(driver::core::ReadDisplaySections(platform::Profile::Parse(sample)).empty()) << sample;
  std::string switchedOn;
  std::istringstream lines(sample);
  for (std::string line; std::getline(lines, line);)
    switchedOn += (line.rfind(";[", 0) == 0 || line.rfind(";f", 0) == 0 ? line.substr(1) : line) + "\n";
  const auto displays = driver::core::ReadDisplaySections(platform::Profile::Parse(switchedOn));
  ASSERT_EQ(displays.size(), 2u) << switchedOn;
  EXPECT_EQ(displays[0].number, "1");
  EXPECT_EQ(displays[0].linkKind, settings_ini::LinkKind::Serial);
  EXPECT_EQ(displays[0].connectionName, "COM1");
  EXPECT_EQ(displays[1].number, "2");
  EXPECT_EQ(displays[1].linkKind, settings_ini::LinkKind::Tcp);
  EXPECT_EQ(displays[1].connectionName, "192.168.0.200");
  EXPECT_EQ(displays[1].connectionValue, 20108);
}

TEST(PackageScript, WithoutBothWindowsBuildsOnlyTheDebianPackageIsMade) {
  TempDir win32, win64, out;
  for (const char* f : kWindowsFiles) testing_support::WriteFile(win32.File(f), StandIn("x86", f));
  testing_support::WriteFile(win64.File("VorlanCDComServer.dll"), "only this one");
  const ProgramResult r = Package(out.Path(), win32.Path(), win64.Path());
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_TRUE(fs::exists(out.File("vorlancd_1.0.1-1_amd64.deb")));
  EXPECT_FALSE(fs::exists(out.File("vorlancd-1.0.1-windows.zip")));
  EXPECT_FALSE(fs::exists(out.File("vorlancd-1.0.1-x64.msi")));
  EXPECT_NE(r.err.find("no Windows zip: x64/zetlc.dll x64/DisplayAdmin.exe x64/displayctl.exe x64/onec-host.exe x64/DisplayAdmin.conf not in"),
            std::string::npos)
      << r.err;
}

TEST(PackageScript, MakesTheComponentZipWhoseManifestTheHostPicksItsModuleFrom) {
  TempDir win32, win64, out, unpacked;
  testing_support::WriteFile(win32.File("VorlanCDNative.dll"), "stand-in VorlanCDNative.dll\n");
  testing_support::WriteFile(win64.File("VorlanCDNative.dll"), "stand-in 64-bit VorlanCDNative.dll\n");
  const ProgramResult r = Package(out.Path(), win32.Path(), win64.Path());
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  const std::string zip = out.File("vorlancd-1c-component-1.0.1.zip");
  ASSERT_TRUE(fs::exists(zip)) << r.out;
  const ProgramResult x = RunProgram("/usr/bin/env", {"cmake", "-E", "tar", "xf", zip}, "", unpacked.Path());
  ASSERT_EQ(x.exitCode, 0) << x.err;

  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(unpacked.Path())) files.insert(e.path().filename().string());
  EXPECT_EQ(files, (std::set<std::string>{"MANIFEST.XML", "VorlanCDNative_Linux_x86_64.so",
                                          "VorlanCDNative_Windows_x86.dll", "VorlanCDNative_Windows_x86_64.dll"}));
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
  EXPECT_NE(manifest.find("<component os=\"Windows\" path=\"VorlanCDNative_Windows_x86_64.dll\" type=\"native\" "
                          "arch=\"x86_64\"/>"),
            std::string::npos)
      << manifest;
  EXPECT_EQ(testing_support::ReadFile(unpacked.File("VorlanCDNative_Windows_x86.dll")), "stand-in VorlanCDNative.dll\n");
  EXPECT_EQ(testing_support::ReadFile(unpacked.File("VorlanCDNative_Windows_x86_64.dll")),
            "stand-in 64-bit VorlanCDNative.dll\n");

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

TEST(PackageScript, TheComponentZipTakesTheLinuxModuleOnlyFromTheOldGlibcBuild) {
  TempDir win32, win64, out, oldGlibc;
  const ProgramResult r = Package(out.Path(), win32.Path(), win64.Path(), oldGlibc.Path());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("no libVorlanCDNative.so in " + oldGlibc.Path() + " (scripts/old-glibc-build makes it)"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::is_empty(out.Path())) << "nothing is made without it";
}

TEST(PackageScript, MakesTheEquipmentDriverZipThatTheLibraryStandInLoadsFromItsManifest) {
  TempDir win32, win64, out, unpacked, sim;
  testing_support::WriteFile(win32.File("VorlanCDEquipment.dll"), "stand-in VorlanCDEquipment.dll\n");
  const ProgramResult r = Package(out.Path(), win32.Path(), win64.Path());
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("the equipment ZIP has no Windows x86_64 module"), std::string::npos) << r.err;
  const std::string zip = out.File("vorlancd-equipment-1.0.1.zip");
  ASSERT_TRUE(fs::exists(zip)) << r.out;
  const ProgramResult x = RunProgram("/usr/bin/env", {"cmake", "-E", "tar", "xf", zip}, "", unpacked.Path());
  ASSERT_EQ(x.exitCode, 0) << x.err;
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(unpacked.Path())) files.insert(e.path().filename().string());
  EXPECT_EQ(files, (std::set<std::string>{"MANIFEST.XML", "INFO.XML", "VorlanCDEquipment_Linux_x86_64.so",
                                          "VorlanCDEquipment_Windows_x86.dll"}));
  platform::xml::Element info;
  platform::xml::ParseError fault;
  ASSERT_TRUE(platform::xml::Parse(testing_support::ReadFile(unpacked.File("INFO.XML")), info, fault)) << fault.reason;
  EXPECT_EQ(info.name, "drivers");
  ASSERT_EQ(info.children.size(), 1u);
  const platform::xml::Element& component = info.children[0];
  EXPECT_EQ(component.name, "component");
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"progid", "AddIn.VorlanCDEquipment"}, {"version", "1.0.1"}, {"type", "ДисплейПокупателя"}}) {
    ASSERT_NE(component.Attribute(name), nullptr) << name;
    EXPECT_EQ(*component.Attribute(name), value);
  }
  ASSERT_NE(component.Attribute("name"), nullptr);

  testing_support::DisplaySimProcess display({"--pty", sim.File("display")}, sim.Path());
  ASSERT_TRUE(display.Started());
  const ProgramResult host = RunProgram(testing_support::BinDir() + "/onec-host",
                                        {"--equipment", unpacked.Path(), "--set", "Port=" + display.Address()});
  EXPECT_EQ(host.exitCode, 0) << host.out << host.err;
  EXPECT_EQ(display.WaitForFrames(6).size(), 6u) << display.LogText();
}

TEST(PackageScript, WithoutAWindowsModuleTheComponentZipHoldsTheLinuxOne) {
  TempDir win32, win64, out, unpacked;
  const ProgramResult r = Package(out.Path(), win32.Path(), win64.Path());
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("the component ZIP has no Windows x86 module"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the component ZIP has no Windows x86_64 module"), std::string::npos) << r.err;
  const ProgramResult x = RunProgram("/usr/bin/env", {"cmake", "-E", "tar", "xf", out.File("vorlancd-1c-component-1.0.1.zip")},
                                     "", unpacked.Path());
  ASSERT_EQ(x.exitCode, 0) << x.err;
  const std::string manifest = testing_support::ReadFile(unpacked.File("MANIFEST.XML"));
  EXPECT_NE(manifest.find("os=\"Linux\""), std::string::npos);
  EXPECT_EQ(manifest.find("os=\"Windows\""), std::string::npos) << manifest;
}

}  // namespace
