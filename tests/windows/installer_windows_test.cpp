// The Windows Installer packages under Wine's msiexec, as a shop installs them: the x64 package
// on a 64-bit till that was set up from the zip (taken over), then repaired, upgraded by a newer
// package and removed; the x86 package on a 32-bit till. Wine enforces no permissions: those are
// checked in the package's tables (tests/package/windows_installer_tables_test.cpp).
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/display_sim_process.h"
#include "tests/support/source_tree.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_screen.h"
#include "tests/support/wine_prefix.h"

namespace fs = std::filesystem;
using testing_support::BuildDir;
using testing_support::SourceDir;
using testing_support::ArchName;
using testing_support::DisplaySimProcess;
using testing_support::ReadFile;
using testing_support::Shell;
using testing_support::WindowsArch;
using testing_support::WinePrefix;
using testing_support::WriteFile;

namespace {

const std::string kClsid = "{7C2A9E14-5B3D-4F81-9A06-D3E5B1C47F28}";
// Every key of ours under HKEY_CLASSES_ROOT, and the package's own key.
const char* const kClassKeys[] = {"HKCR\\AddIn.VorlanDCComSrv", "HKCR\\AddIn.VorlanDCComSrv.1",
                                  "HKCR\\CLSID\\{7C2A9E14-5B3D-4F81-9A06-D3E5B1C47F28}",
                                  "HKCR\\TypeLib\\{24F94C52-5222-4375-8095-3C2DE25DB422}"};
constexpr char kPackageKey[] = "HKLM\\SOFTWARE\\VorlanCD";
constexpr char kFileKey[] = "00112233445566778899AABBCCDDEEFF0011223344";  // 44 hexadecimal digits
constexpr char kAccessCode[] = "246802";
// msiexec's exit codes as a Linux process status shows them: the low eight bits.
constexpr int kFatalError = 1603 & 0xFF;
constexpr int kPlatformUnsupported = 1633 & 0xFF;

// A test program of the Windows build of that bitness.
std::string TestProgram(WindowsArch arch, const std::string& name) {
  return testing_support::WindowsBinDir(arch) + "/../tests/" + name;
}

std::string WindowsPath(const std::string& path) {
  std::string windows = "Z:" + path;
  for (char& c : windows)
    if (c == '/') c = '\\';
  return windows;
}

// The packages of this build's version and of a higher one, made once for every test.
struct Packages {
  std::string version, higher;
  std::string dir;
  std::string error;
  std::string Path(const std::string& ofVersion, const std::string& arch) const {
    return dir + "/vorlancd-" + ofVersion + "-" + arch + ".msi";
  }
};

const Packages& BuiltPackages() {
  static testing_support::TempDir dir;
  static const Packages packages = [] {
    Packages p;
    p.dir = dir.Path();
    std::string out;
    Shell("sed -n 's/^set(CPACK_PACKAGE_VERSION \"\\(.*\\)\")$/\\1/p' '" + BuildDir() + "/CPackConfig.cmake'", out);
    p.version = out.substr(0, out.find('\n'));
    const auto lastDot = p.version.rfind('.');
    p.higher = p.version.substr(0, lastDot + 1) + std::to_string(std::stoi(p.version.substr(lastDot + 1)) + 1);
    const std::string environment = "VORLAN_WIN32_BIN='" + testing_support::WindowsBinDir(WindowsArch::X86) +
                                    "' VORLAN_WIN64_BIN='" + testing_support::WindowsBinDir(WindowsArch::X64) + "' ";
    for (const std::string& version : {p.version, p.higher}) {
      if (Shell("env " + environment + "'" + SourceDir() + "/scripts/windows-installer' --version " + version + " '" +
                    BuildDir() + "' '" + p.dir + "'",
                out) != 0)
        p.error += out;
    }
    return p;
  }();
  return packages;
}

// `reg query KEY /s` of one view as a set of lines: each key, and each value with its key.
std::set<std::string> RegistryLines(const WinePrefix& prefix, const std::string& key, const std::string& view) {
  std::string out;
  std::set<std::string> lines;
  if (prefix.Run("reg query '" + key + "' /s " + view, out) != 0) return lines;
  std::istringstream text(out);
  std::string current;
  for (std::string line; std::getline(text, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("HKEY_", 0) == 0) {
      current = line;
      lines.insert(current);
    } else if (line.rfind("    ", 0) == 0) {
      lines.insert(current + " | " + line.substr(4));
    }
  }
  return lines;
}

class Installer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing_support::WindowsPartSkipped()) GTEST_SKIP() << "VORLAN_SKIP_WINDOWS=1";
    const Packages& packages = BuiltPackages();
    ASSERT_TRUE(packages.error.empty()) << packages.error;
    fs::create_directories(dir_.File("display"));
    display_ = std::make_unique<DisplaySimProcess>(std::vector<std::string>{"--pty", dir_.File("com5")},
                                                   dir_.File("display"));
    ASSERT_TRUE(display_->Started());
  }
  void TearDown() override {
    if (prefix_) prefix_->StopServer();
    display_.reset();
  }

  void MakePrefix(WindowsArch arch) {
    prefix_ = std::make_unique<WinePrefix>(arch);
    ASSERT_TRUE(prefix_->Ok()) << "the Wine prefix could not be made";
    prefix_->LinkComPort(5, display_->Address());
  }

  std::string C(const std::string& path) const { return prefix_->Path() + "/drive_c/" + path; }

  int Msiexec(const std::string& arguments, std::string& out) {
    return prefix_->Run("msiexec " + arguments + " /qn", out);
  }

  // The hosts of both bitnesses live apart from the drivers: they find them by ProgID.
  int Host(WindowsArch arch, const std::string& args, std::string& out) {
    const std::string folder = std::string("hosts/") + ArchName(arch);
    if (!fs::exists(C(folder + "/onec-host.exe"))) {
      fs::create_directories(C(folder));
      fs::copy_file(testing_support::WindowsBinDir(arch) + "/onec-host.exe", C(folder + "/onec-host.exe"));
    }
    return prefix_->Run("'C:\\hosts\\" + std::string(ArchName(arch)) + "\\onec-host.exe' " + args, out);
  }

  void ExpectSent(WindowsArch arch, const std::string& row1, const std::string& module = "") {
    std::string out;
    ASSERT_EQ(Host(arch, module + "send 5 '" + row1 + "'", out), 0) << out;
    EXPECT_EQ(out.substr(0, 1), "0") << ArchName(arch) << " host:\n" << out;
    const auto frames = display_->WaitForFrames(++sent_);
    ASSERT_EQ(frames.size(), sent_) << display_->LogText();
    EXPECT_NE(frames.back().row1.find(row1), std::string::npos) << frames.back().row1;
  }

  // Every value of our class keys in both views (one view on 32-bit Windows).
  std::map<std::string, std::set<std::string>> ClassRegistry() {
    std::map<std::string, std::set<std::string>> views;
    for (const std::string view : {"/reg:32", "/reg:64"}) {
      if (prefix_->Arch() == WindowsArch::X86 && view == "/reg:64") continue;
      for (const char* key : kClassKeys) views[view].merge(RegistryLines(*prefix_, key, view));
    }
    return views;
  }

  // A string value of one view ("" for the default value); empty when there is none.
  std::string Value(const std::string& key, const std::string& name, const std::string& view) {
    std::string out;
    if (prefix_->Run("reg query '" + key + "' " + (name.empty() ? "/ve" : "/v " + name) + " " + view, out) != 0) return {};
    const std::string type = "    REG_SZ    ";
    const auto at = out.find(type);
    if (at == std::string::npos) return {};
    const std::string value = out.substr(at + type.size());
    return value.substr(0, value.find_first_of("\r\n"));
  }

  // The product entries of "Programs and Features" named VorlanCD, with their versions.
  std::multiset<std::string> ProductEntries() {
    std::multiset<std::string> entries;
    const std::string uninstall = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    std::set<std::string> seen;
    for (const std::string view : {"/reg:32", "/reg:64"}) {
      std::map<std::string, std::map<std::string, std::string>> keys;
      for (const std::string& line : RegistryLines(*prefix_, uninstall, view)) {
        const auto bar = line.find(" | ");
        if (bar == std::string::npos) continue;
        std::istringstream fields(line.substr(bar + 3));
        std::string name, type, value;
        fields >> name >> type;
        std::getline(fields >> std::ws, value);
        keys[line.substr(0, bar)][name] = value;
      }
      for (const auto& [key, values] : keys) {
        const auto name = values.find("DisplayName");
        if (name != values.end() && name->second == "VorlanCD" && seen.insert(key).second)
          entries.insert(values.count("DisplayVersion") ? values.at("DisplayVersion") : "");
      }
    }
    return entries;
  }

  std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(C(folder), ec)) names.insert(e.path().filename().string());
    return names;
  }

  // Starts the installed DisplayAdmin.exe on a virtual screen and lets displayadmin-edit.exe add
  // display `number` and save, as a technician does.
  void EditWithDisplayAdmin(const std::string& program, const std::string& number) {
    screen_ = std::make_unique<testing_support::VirtualScreen>();
    ASSERT_TRUE(screen_->Ok());
    ASSERT_TRUE(prefix_->UseDisplay(screen_->Display()));
    std::string out;
    Shell(prefix_->Environment() + " sh -c \"wine '" + program + "' >/dev/null 2>&1 &\"", out);
    EXPECT_EQ(prefix_->Run("'" + WindowsPath(TestProgram(prefix_->Arch(), "displayadmin-edit.exe")) + "' " + number, out), 0)
        << "DisplayAdmin.exe showed no main window:\n" << out;
  }

  testing_support::TempDir dir_;
  std::unique_ptr<DisplaySimProcess> display_;
  std::unique_ptr<WinePrefix> prefix_;
  std::unique_ptr<testing_support::VirtualScreen> screen_;
  size_t sent_ = 0;
};

}  // namespace

// A 64-bit till set up from the zip (C:\VorlanCD\x86 and x64, both registered, each with its
// settings.ini): the x64 package takes it over, is repaired, upgraded and removed.
TEST_F(Installer, TheX64PackageTakesOverAZipTillAndIsRepairedUpgradedAndRemoved) {
  const Packages& packages = BuiltPackages();
  MakePrefix(WindowsArch::X64);
  std::string out;
  for (WindowsArch arch : {WindowsArch::X86, WindowsArch::X64}) {
    const std::string folder = std::string("VorlanCD/") + ArchName(arch);
    fs::create_directories(C(folder));
    fs::copy_file(testing_support::WindowsBinDir(arch) + "/VorlanCDComServer.dll", C(folder + "/VorlanCDComServer.dll"));
    WriteFile(C(folder + "/settings.ini"), "; the zip's " + std::string(ArchName(arch)) +
                                               " folder\r\n[VORLANCD0]\r\nfNum=5\r\nfComPortName=COM5\r\nfComBaudRate=9600\r\n");
    const std::string regsvr32 = arch == WindowsArch::X64 ? "C:\\windows\\system32\\regsvr32.exe" : "C:\\windows\\syswow64\\regsvr32.exe";
    ASSERT_EQ(prefix_->Run("'" + regsvr32 + "' /s 'C:\\VorlanCD\\" + ArchName(arch) + "\\VorlanCDComServer.dll'", out), 0) << out;
  }

  ASSERT_EQ(Msiexec("/i '" + WindowsPath(packages.Path(packages.version, "x64")) + "' ACCESSCODE=" + kAccessCode +
                        " FIRMWAREKEY=" + kFileKey + " /l*v 'C:\\install.log'",
                    out),
            0)
      << out;

  // The programs where Windows programs go, the technician's folder with no code in it.
  EXPECT_EQ(FilesIn("Program Files/VorlanCD"),
            (std::set<std::string>{"DisplayAdmin.exe", "displayctl.exe", "VorlanCDComServer.dll", "zetlc.dll",
                                   "settings.sample.ini", "DisplayAdmin.sample.conf", "README.txt"}));
  EXPECT_EQ(FilesIn("Program Files (x86)/VorlanCD"), (std::set<std::string>{"VorlanCDComServer.dll", "zetlc.dll"}));
  EXPECT_EQ(FilesIn("ProgramData/VorlanCD"), (std::set<std::string>{"DisplayAdmin.conf"}));
  // The values given at install time, and none of them in the log.
  const std::string config = ReadFile(C("ProgramData/VorlanCD/DisplayAdmin.conf"));
  EXPECT_NE(config.find(std::string("AccessCode=") + kAccessCode), std::string::npos) << config;
  EXPECT_NE(config.find(std::string("FileKey=") + kFileKey), std::string::npos) << config;
  for (WindowsArch arch : {WindowsArch::X86, WindowsArch::X64}) {
    const std::string view = arch == WindowsArch::X64 ? "/reg:64" : "/reg:32";
    EXPECT_EQ(Value(kPackageKey, "SettingsDir", view), "C:\\ProgramData\\VorlanCD\\") << view;
    EXPECT_EQ(Value("HKCR\\CLSID\\" + kClsid + "\\InprocServer32", "", view),
              arch == WindowsArch::X64 ? "C:\\Program Files\\VorlanCD\\VorlanCDComServer.dll"
                                       : "C:\\Program Files (x86)\\VorlanCD\\VorlanCDComServer.dll")
        << "the package's registration replaces the zip's in " << view;
  }
  // Where the class pointed before. (Wine's installer searches the 32-bit view for both, so the
  // record names the x86 folder there; Windows searches each view.)
  const std::string former = Value(kPackageKey, "FormerDriver", "/reg:64");
  ASSERT_TRUE(former == "C:\\VorlanCD\\x64\\VorlanCDComServer.dll" || former == "C:\\VorlanCD\\x86\\VorlanCDComServer.dll")
      << former;
  const std::string formerArch = former.substr(12, 3);

  // The first start of DisplayAdmin.exe takes the zip's settings.ini over; its save lands there.
  EditWithDisplayAdmin("C:\\Program Files\\VorlanCD\\DisplayAdmin.exe", "77");
  const std::string settings = ReadFile(C("ProgramData/VorlanCD/settings.ini"));
  EXPECT_EQ(settings.rfind("; the zip's " + formerArch + " folder\r\n[VORLANCD0]\r\nfNum=5\r\n", 0), 0u) << settings;
  EXPECT_NE(settings.find("[VORLANCD1]\r\nfNum=77\r\n"), std::string::npos) << settings;
  EXPECT_EQ(ReadFile(C("ProgramData/VorlanCD/DisplayAdmin.conf")), config) << "an existing file is never replaced";
  EXPECT_TRUE(fs::exists(C("VorlanCD/x86/settings.ini")) && fs::exists(C("VorlanCD/x64/settings.ini")));

  // Hosts of both bitnesses create their driver by ProgID; both read the one settings.ini.
  ExpectSent(WindowsArch::X86, "x86 host");
  ExpectSent(WindowsArch::X64, "x64 host");
  // So does the Native API component, wherever 1C unpacked it.
  fs::copy_file(testing_support::WindowsBinDir(WindowsArch::X64) + "/VorlanCDNative.dll", C("hosts/x64/VorlanCDNative.dll"));
  ExpectSent(WindowsArch::X64, "native", "--native 'C:\\hosts\\x64\\VorlanCDNative.dll' ");
  prefix_->Run("'C:\\Program Files\\VorlanCD\\displayctl.exe' check", out);
  // In the till's language, Russian.
  EXPECT_NE(out.find("Файл настроек: C:\\ProgramData\\VorlanCD\\settings.ini (папка настроек установленного пакета)"),
            std::string::npos)
      << out;

  // The package's registry entries are what regsvr32 writes for the same modules, key by key.
  const auto installed = ClassRegistry();
  for (const std::string view : {"/reg:32", "/reg:64"})
    for (const char* key : kClassKeys) prefix_->Run("reg delete '" + std::string(key) + "' /f " + view, out);
  ASSERT_EQ(prefix_->Run("'C:\\windows\\syswow64\\regsvr32.exe' /s 'C:\\Program Files (x86)\\VorlanCD\\VorlanCDComServer.dll'", out), 0);
  ASSERT_EQ(prefix_->Run("'C:\\windows\\system32\\regsvr32.exe' /s 'C:\\Program Files\\VorlanCD\\VorlanCDComServer.dll'", out), 0);
  EXPECT_EQ(ClassRegistry(), installed);
  EXPECT_EQ(installed.at("/reg:64").count("HKEY_CLASSES_ROOT\\CLSID\\" + kClsid + "\\InprocServer32 | ThreadingModel    REG_SZ    both"), 1u);

  // A repair puts back a deleted program. (What msiexec /f does; Wine's msiexec takes only
  // this spelling of it.)
  fs::remove(C("Program Files/VorlanCD/displayctl.exe"));
  EXPECT_EQ(Msiexec("/i '" + WindowsPath(packages.Path(packages.version, "x64")) + "' REINSTALL=ALL REINSTALLMODE=omus", out), 0) << out;
  EXPECT_TRUE(fs::exists(C("Program Files/VorlanCD/displayctl.exe")));

  // A newer package replaces the programs and keeps the technician's files; one entry stays.
  EXPECT_EQ(ProductEntries(), (std::multiset<std::string>{packages.version}));
  ASSERT_EQ(Msiexec("/i '" + WindowsPath(packages.Path(packages.higher, "x64")) + "'", out), 0) << out;
  EXPECT_EQ(ProductEntries(), (std::multiset<std::string>{packages.higher}));
  EXPECT_EQ(ReadFile(C("ProgramData/VorlanCD/settings.ini")), settings);
  EXPECT_EQ(ReadFile(C("ProgramData/VorlanCD/DisplayAdmin.conf")), config);
  EXPECT_EQ(Value(kPackageKey, "FormerDriver", "/reg:64"), former) << "the record outlives the upgrade";
  EXPECT_EQ(ClassRegistry(), installed);
  ExpectSent(WindowsArch::X64, "upgraded");
  // An older package is refused over a newer one.
  EXPECT_EQ(Msiexec("/i '" + WindowsPath(packages.Path(packages.version, "x64")) + "'", out), kFatalError) << out;
  EXPECT_EQ(ProductEntries(), (std::multiset<std::string>{packages.higher}));

  // Removal leaves the technician's two files and nothing else of ours.
  ASSERT_EQ(Msiexec("/x '" + WindowsPath(packages.Path(packages.higher, "x64")) + "'", out), 0) << out;
  EXPECT_TRUE(ProductEntries().empty());
  EXPECT_FALSE(fs::exists(C("Program Files/VorlanCD")));
  EXPECT_FALSE(fs::exists(C("Program Files (x86)/VorlanCD")));
  EXPECT_EQ(FilesIn("ProgramData/VorlanCD"), (std::set<std::string>{"settings.ini", "DisplayAdmin.conf"}));
  EXPECT_EQ(ReadFile(C("ProgramData/VorlanCD/settings.ini")), settings);
  for (const auto& [view, lines] : ClassRegistry()) EXPECT_TRUE(lines.empty()) << view << ": " << *lines.begin();
  for (const std::string view : {"/reg:32", "/reg:64"})
    EXPECT_NE(prefix_->Run(std::string("reg query '") + kPackageKey + "' " + view, out), 0) << view << out;
  std::string menu;
  Shell("find '" + C("") + "' -path '*Start Menu*' -iname '*VorlanCD*'", menu);
  EXPECT_EQ(menu, "") << "the Start menu entries stay";
}

// A 32-bit till: the x64 package refuses it; the x86 package installs the x86 part.
TEST_F(Installer, TheX86PackageInstallsOn32BitWindowsWhereTheX64OneIsRefused) {
  const Packages& packages = BuiltPackages();
  MakePrefix(WindowsArch::X86);
  std::string out;
  EXPECT_EQ(Msiexec("/i '" + WindowsPath(packages.Path(packages.version, "x64")) + "'", out), kPlatformUnsupported) << out;
  EXPECT_FALSE(fs::exists(C("Program Files/VorlanCD")));

  ASSERT_EQ(Msiexec("/i '" + WindowsPath(packages.Path(packages.version, "x86")) + "'", out), 0) << out;
  EXPECT_EQ(FilesIn("Program Files/VorlanCD"),
            (std::set<std::string>{"DisplayAdmin.exe", "displayctl.exe", "VorlanCDComServer.dll", "zetlc.dll",
                                   "settings.sample.ini", "DisplayAdmin.sample.conf", "README.txt"}));
  EXPECT_EQ(Value(kPackageKey, "SettingsDir", "/reg:32"), "C:\\ProgramData\\VorlanCD\\");
  EXPECT_EQ(Value("HKCR\\CLSID\\" + kClsid + "\\InprocServer32", "", "/reg:32"),
            "C:\\Program Files\\VorlanCD\\VorlanCDComServer.dll");
  EXPECT_TRUE(FilesIn("ProgramData/VorlanCD").empty()) << "no value was given at install time";

  // The programs use the settings folder: displayctl saves there, the host's driver reads it.
  WriteFile(C("ProgramData/VorlanCD/settings.ini"), "[VORLANCD0]\r\nfNum=5\r\nfComPortName=COM5\r\nfComBaudRate=9600\r\n");
  ExpectSent(WindowsArch::X86, "x86 till");
  ASSERT_EQ(prefix_->Run("'C:\\Program Files\\VorlanCD\\displayctl.exe' password set", "secret\nsecret\n", out), 0) << out;
  EXPECT_NE(ReadFile(C("ProgramData/VorlanCD/settings.ini")).find("PN1="), std::string::npos);
  // displayctl made the missing DisplayAdmin.conf from the sample beside it.
  EXPECT_EQ(ReadFile(C("ProgramData/VorlanCD/DisplayAdmin.conf")), ReadFile(C("Program Files/VorlanCD/DisplayAdmin.sample.conf")));

  // Every program and DLL of both builds carries its version information.
  std::string files;
  for (WindowsArch arch : {WindowsArch::X86, WindowsArch::X64})
    for (const char* file : {"VorlanCDComServer.dll", "VorlanCDNative.dll", "zetlc.dll", "DisplayAdmin.exe",
                             "displayctl.exe", "onec-host.exe"})
      files += " '" + WindowsPath(testing_support::WindowsBinDir(arch) + "/" + file) + "'";
  ASSERT_EQ(prefix_->Run("'" + WindowsPath(TestProgram(WindowsArch::X86, "file-version.exe")) + "'" + files, out), 0) << out;
  std::istringstream lines(out);
  int versioned = 0;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto bar = line.find('|');
    if (bar == std::string::npos) continue;
    ++versioned;
    EXPECT_EQ(line.substr(bar, line.find('|', line.find('|', line.find('|', bar + 1) + 1) + 1) - bar),
              "|" + packages.version + ".0|VorlanCD|VorlanCD")
        << line;
  }
  EXPECT_EQ(versioned, 12) << out;

  // An upgrade records no former driver: the class it finds is the older package's own.
  EXPECT_EQ(Value(kPackageKey, "FormerDriver", "/reg:32"), "");
  ASSERT_EQ(Msiexec("/i '" + WindowsPath(packages.Path(packages.higher, "x86")) + "'", out), 0) << out;
  EXPECT_EQ(Value(kPackageKey, "FormerDriver", "/reg:32"), "");
  EXPECT_NE(ReadFile(C("ProgramData/VorlanCD/settings.ini")).find("PN1="), std::string::npos);

  ASSERT_EQ(Msiexec("/x '" + WindowsPath(packages.Path(packages.higher, "x86")) + "'", out), 0) << out;
  EXPECT_FALSE(fs::exists(C("Program Files/VorlanCD")));
  EXPECT_EQ(FilesIn("ProgramData/VorlanCD"), (std::set<std::string>{"settings.ini", "DisplayAdmin.conf"}));
  for (const auto& [view, lines] : ClassRegistry()) EXPECT_TRUE(lines.empty()) << view << ": " << *lines.begin();
}
