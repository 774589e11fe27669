// The tables of the Windows Installer packages that scripts/windows-installer makes, read back
// with msiinfo: what Wine's msiexec does not enforce (permissions) or does not show. The
// Windows builds are stood in for by files of the same names.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/program_run.h"
#include "tests/support/source_tree.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BuildDir;
using testing_support::SourceDir;
using testing_support::ProgramResult;
using testing_support::RunProgram;
using Row = std::map<std::string, std::string>;

std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, separator)) fields.push_back(field);
  if (!line.empty() && line.back() == separator) fields.emplace_back();
  return fields;
}

// The rows of a table, by column name; none when the package has no such table.
std::vector<Row> Table(const std::string& msi, const std::string& name) {
  const ProgramResult r = RunProgram("/usr/bin/msiinfo", {"export", msi, name});
  std::vector<Row> rows;
  if (r.exitCode != 0) return rows;
  std::istringstream text(r.out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (lines.size() < 3) return rows;
  const std::vector<std::string> columns = Split(lines[0], '\t');
  for (size_t i = 3; i < lines.size(); ++i) {
    const std::vector<std::string> fields = Split(lines[i], '\t');
    Row row;
    for (size_t c = 0; c < columns.size(); ++c) row[columns[c]] = c < fields.size() ? fields[c] : "";
    rows.push_back(row);
  }
  return rows;
}

std::vector<Row> Where(const std::vector<Row>& rows, const std::string& column, const std::string& value) {
  std::vector<Row> found;
  for (const Row& row : rows)
    if (row.at(column) == value) found.push_back(row);
  return found;
}

std::string Property(const std::string& msi, const std::string& name) {
  const std::vector<Row> rows = Where(Table(msi, "Property"), "Property", name);
  return rows.empty() ? std::string("(none)") : rows.front().at("Value");
}

const char* const kWindowsFiles[] = {"VorlanCDComServer.dll", "zetlc.dll", "DisplayAdmin.exe", "displayctl.exe"};

// The packages of a version, made once per test program (the stand-ins and the output folder
// are shared).
struct Built {
  testing_support::TempDir win32, win64, out;
  std::map<std::string, std::string> errors;
};

Built& Shared() {
  static Built built;
  return built;
}

// The package of `arch` for `version`, made with its sibling on first use; empty on failure
// (the reason in `error`).
std::string Package(const std::string& version, const std::string& arch, std::string& error) {
  Built& b = Shared();
  if (!b.errors.count(version)) {
    for (const char* f : kWindowsFiles) {
      testing_support::WriteFile(b.win32.File(f), std::string("stand-in x86 ") + f);
      testing_support::WriteFile(b.win64.File(f), std::string("stand-in x64 ") + f);
    }
    const ProgramResult r = RunProgram("/usr/bin/env", {"VORLAN_WIN32_BIN=" + b.win32.Path(),
                                                        "VORLAN_WIN64_BIN=" + b.win64.Path(),
                                                        SourceDir() + "/scripts/windows-installer", "--version",
                                                        version, BuildDir(), b.out.Path()});
    b.errors[version] = r.exitCode == 0 ? "" : "windows-installer " + version + " failed: " + r.out + r.err;
  }
  error = b.errors[version];
  return error.empty() ? b.out.File("vorlancd-" + version + "-" + arch + ".msi") : std::string();
}

class WindowsInstallerTables : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* skip = std::getenv("VORLAN_SKIP_WINDOWS");
    if (skip != nullptr && std::string(skip) == "1" && !fs::exists("/usr/bin/wixl")) GTEST_SKIP() << "no wixl";
  }
  // This build's package of `arch`.
  std::string Msi(const std::string& arch) {
    std::string error;
    const std::string msi = Package("1.0.1", arch, error);
    EXPECT_EQ(error, "");
    return msi;
  }
};

const char* const kArches[] = {"x64", "x86"};

}  // namespace

TEST_F(WindowsInstallerTables, EveryComponentHasAKeyPathOfItsOwn) {
  for (const std::string arch : kArches) {
    SCOPED_TRACE(arch);
    const std::string msi = Msi(arch);
    if (msi.empty()) return;
    const std::vector<Row> files = Table(msi, "File"), registry = Table(msi, "Registry"), ini = Table(msi, "IniFile");
    const std::vector<Row> components = Table(msi, "Component");
    ASSERT_GE(components.size(), 10u);
    for (const Row& c : components) {
      const std::string& name = c.at("Component");
      const int attributes = std::stoi(c.at("Attributes"));
      EXPECT_NE(c.at("ComponentId"), "") << name << " has no GUID";
      if (c.at("KeyPath").empty()) {
        // Only the values given at install time have their folder for a key path: a component
        // that writes INI entries and nothing else, kept when the product goes.
        EXPECT_FALSE(Where(ini, "Component_", name).empty()) << name << " has no key path";
        EXPECT_TRUE(Where(files, "Component_", name).empty() && Where(registry, "Component_", name).empty()) << name;
        EXPECT_EQ(attributes & 16, 16) << name << " is not permanent";
        EXPECT_NE(c.at("Condition"), "") << name << " is installed without its value";
        continue;
      }
      // Bit 4: the key path is a registry value, else a file; either belongs to the component.
      const std::vector<Row>& keyTable = (attributes & 4) ? registry : files;
      const std::vector<Row> key = Where(keyTable, (attributes & 4) ? "Registry" : "File", c.at("KeyPath"));
      ASSERT_EQ(key.size(), 1u) << name << ": " << c.at("KeyPath");
      EXPECT_EQ(key.front().at("Component_"), name);
    }
  }
}

TEST_F(WindowsInstallerTables, TheUpgradeCodeStaysAcrossVersionsAndANewerPackageReplacesAnOlderOne) {
  for (const std::string arch : kArches) {
    SCOPED_TRACE(arch);
    const bool x64 = arch == "x64";
    const std::string msi = Msi(arch);
    if (msi.empty()) return;
    std::string error;
    const std::string later = Package("2.3.4", arch, error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(Property(msi, "ProductVersion"), "1.0.1");
    EXPECT_EQ(Property(later, "ProductVersion"), "2.3.4");
    EXPECT_EQ(Property(msi, "UpgradeCode"), "{8E3C5F1A-27D4-4B69-9C0E-5A1D7B3F64C2}");
    EXPECT_EQ(Property(later, "UpgradeCode"), Property(msi, "UpgradeCode"));
    EXPECT_EQ(Property(Msi(x64 ? "x86" : "x64"), "UpgradeCode"), Property(msi, "UpgradeCode"))
        << "either package replaces the other";
    EXPECT_NE(Property(later, "ProductCode"), Property(msi, "ProductCode"));
    // Every version up to this one (this one too: another build of it, or the other package) is
    // removed; a later one is only detected, and refused by a launch condition.
    for (const auto& [msi, version] : {std::pair{msi, std::string("1.0.1")}, std::pair{later, std::string("2.3.4")}}) {
      const std::vector<Row> upgrade = Table(msi, "Upgrade");
      ASSERT_EQ(upgrade.size(), 2u);
      const std::vector<Row> replaces = Where(upgrade, "ActionProperty", "WIX_UPGRADE_DETECTED");
      ASSERT_EQ(replaces.size(), 1u);
      EXPECT_EQ(replaces[0].at("VersionMin"), "");
      EXPECT_EQ(replaces[0].at("VersionMax"), version);
      EXPECT_EQ(std::stoi(replaces[0].at("Attributes")) & (512 | 2), 512) << "maximum included, not only detected";
      const std::vector<Row> newer = Where(upgrade, "ActionProperty", "WIX_DOWNGRADE_DETECTED");
      ASSERT_EQ(newer.size(), 1u);
      EXPECT_EQ(newer[0].at("VersionMin"), version);
      EXPECT_EQ(std::stoi(newer[0].at("Attributes")) & (256 | 2), 2) << "only detected, this version excluded";
      EXPECT_EQ(Where(Table(msi, "LaunchCondition"), "Condition", "NOT WIX_DOWNGRADE_DETECTED").size(), 1u);
    }
    // The old product goes before the new one is installed: nothing the technician changes is a
    // file the package installs.
    std::map<std::string, int> sequence;
    for (const Row& row : Table(msi, "InstallExecuteSequence")) sequence[row.at("Action")] = std::stoi(row.at("Sequence"));
    ASSERT_TRUE(sequence.count("RemoveExistingProducts"));
    EXPECT_GT(sequence["RemoveExistingProducts"], sequence["InstallValidate"]);
    EXPECT_LT(sequence["RemoveExistingProducts"], sequence["InstallInitialize"]);
    for (const Row& f : Table(msi, "File")) EXPECT_TRUE(f.at("FileName") != "settings.ini" && f.at("FileName") != "DisplayAdmin.conf") << f.at("FileName");
  }
}

TEST_F(WindowsInstallerTables, OnlyTheSettingsFolderIsOpenToTheUsersByTheirBuiltInName) {
  for (const std::string arch : kArches) {
    SCOPED_TRACE(arch);
    const bool x64 = arch == "x64";
    const std::string msi = Msi(arch);
    if (msi.empty()) return;
    EXPECT_TRUE(Table(msi, "LockPermissions").empty()) << "LockPermissions takes localized account names";
    const std::vector<Row> locks = Table(msi, "MsiLockPermissionsEx");
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_EQ(locks[0].at("Table"), "CreateFolder");
    EXPECT_EQ(locks[0].at("LockObject"), "SETTINGSDIR");
    EXPECT_EQ(locks[0].at("Condition"), "");
    // Protected from what ProgramData passes on; full control for the system and the
    // administrators, modify (create, write, replace, delete) for the local Users, inherited.
    EXPECT_EQ(locks[0].at("SDDLText"), "D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;BU)");
    EXPECT_EQ(Where(Table(msi, "CreateFolder"), "Directory_", "SETTINGSDIR").size(), 1u);

    std::map<std::string, Row> directories;
    for (const Row& d : Table(msi, "Directory")) directories[d.at("Directory")] = d;
    EXPECT_EQ(directories["SETTINGSDIR"].at("Directory_Parent"), "CommonAppDataFolder");
    EXPECT_EQ(directories["INSTALLDIR"].at("Directory_Parent"), x64 ? "ProgramFiles64Folder" : "ProgramFilesFolder");
    if (x64) {
      EXPECT_EQ(directories["INSTALLDIR_X86"].at("Directory_Parent"), "ProgramFilesFolder");
    }
    // No code in the settings folder: every file the package installs lies in a program folder.
    const std::map<std::string, std::string> folderOf = [&] {
      std::map<std::string, std::string> m;
      for (const Row& c : Table(msi, "Component")) m[c.at("Component")] = c.at("Directory_");
      return m;
    }();
    for (const Row& f : Table(msi, "File")) {
      const std::string folder = folderOf.at(f.at("Component_"));
      EXPECT_TRUE(folder == "INSTALLDIR" || folder == "INSTALLDIR_X86") << f.at("FileName") << " in " << folder;
    }
  }
}

TEST_F(WindowsInstallerTables, EachDriverIsRegisteredInItsOwnViewFromThePrintedTableAndNothingRegistersItself) {
  for (const std::string arch : kArches) {
    SCOPED_TRACE(arch);
    const bool x64 = arch == "x64";
    const std::string msi = Msi(arch);
    if (msi.empty()) return;
    EXPECT_TRUE(Table(msi, "SelfReg").empty());
    for (const Row& row : Table(msi, "InstallExecuteSequence")) EXPECT_NE(row.at("Action"), "SelfRegModules");
    std::map<std::string, int> attributes;
    for (const Row& c : Table(msi, "Component")) attributes[c.at("Component")] = std::stoi(c.at("Attributes"));
    const std::vector<Row> registry = Table(msi, "Registry");
    for (const std::string arch : {"x86", "x64"}) {
      if (arch == "x64" && !x64) {
        EXPECT_FALSE(attributes.count("Driver_x64"));
        continue;
      }
      const std::string component = "Driver_" + arch;
      EXPECT_EQ(attributes.at(component) & 256, arch == "x64" ? 256 : 0) << component << ": the registry view of its bitness";
      // The rows are the lines addin-registry-wxs printed from the registration table.
      std::set<std::string> rows, printed;
      for (const Row& r : Where(registry, "Component_", component))
        rows.insert(r.at("Root") + "|" + r.at("Key") + "|" + r.at("Name") + "|" + r.at("Value"));
      std::ifstream wxi(BuildDir() + "/package/windows/addin-registry-" + arch + ".wxi");
      for (std::string line; std::getline(wxi, line);) {
        if (line.find("<RegistryValue") == std::string::npos) continue;
        const auto attribute = [&](const std::string& name) {
          const auto at = line.find(" " + name + "=\"");
          if (at == std::string::npos) return std::string();
          const auto start = at + name.size() + 3;
          return line.substr(start, line.find('"', start) - start);
        };
        EXPECT_EQ(attribute("Root"), "HKCR");
        printed.insert("0|" + attribute("Key") + "|" + attribute("Name") + "|" + attribute("Value"));
      }
      EXPECT_EQ(printed.size(), 12u) << arch;
      EXPECT_EQ(rows, printed) << arch;
      EXPECT_EQ(rows.count("0|CLSID\\{7C2A9E14-5B3D-4F81-9A06-D3E5B1C47F28}\\InprocServer32||[#VorlanCDComServer_" + arch + "]"), 1u);
      EXPECT_EQ(rows.count("0|CLSID\\{7C2A9E14-5B3D-4F81-9A06-D3E5B1C47F28}\\InprocServer32|ThreadingModel|both"), 1u);
    }
    // Before the registration replaces the zip's, the search reads where the class pointed:
    // the default value of its server key, in each view (type 2 raw, +16 the 64-bit view).
    std::set<std::string> searches;
    for (const Row& r : Table(msi, "RegLocator"))
      if (r.at("Name").empty()) searches.insert(r.at("Root") + "|" + r.at("Key") + "|" + r.at("Type"));
    const std::string server = "0|CLSID\\{7C2A9E14-5B3D-4F81-9A06-D3E5B1C47F28}\\InprocServer32|";
    EXPECT_EQ(searches, x64 ? (std::set<std::string>{server + "2", server + "18"}) : std::set<std::string>{server + "2"});
    // The settings folder is recorded in both views of a 64-bit Windows.
    std::set<int> views;
    for (const Row& r : Where(registry, "Name", "SettingsDir")) {
      EXPECT_EQ(r.at("Value"), "[SETTINGSDIR]");
      views.insert(attributes.at(r.at("Component_")) & 256);
    }
    EXPECT_EQ(views, x64 ? (std::set<int>{0, 256}) : std::set<int>{0});
  }
}

TEST_F(WindowsInstallerTables, InstallTimeValuesAreSecureHiddenAndGoIntoDisplayAdminConf) {
  for (const std::string arch : kArches) {
    SCOPED_TRACE(arch);
    const std::string msi = Msi(arch);
    if (msi.empty()) return;
    EXPECT_EQ(Property(msi, "MsiHiddenProperties"), "ACCESSCODE;FIRMWAREKEY");
    const std::vector<std::string> secure = Split(Property(msi, "SecureCustomProperties"), ';');
    for (const char* name : {"INSTALLDIR", "SETTINGSDIR", "ACCESSCODE", "FIRMWAREKEY"})
      EXPECT_NE(std::find(secure.begin(), secure.end(), name), secure.end()) << name;
    const std::vector<Row> ini = Table(msi, "IniFile");
    ASSERT_EQ(ini.size(), 2u);
    for (const Row& row : ini) {
      EXPECT_EQ(row.at("FileName"), "DisplayAdmin.conf");
      EXPECT_EQ(row.at("DirProperty"), "SETTINGSDIR");
      const std::string property = row.at("Key") == "AccessCode" ? "ACCESSCODE" : "FIRMWAREKEY";
      EXPECT_EQ(row.at("Section"), row.at("Key") == "AccessCode" ? "converters" : "firmware") << row.at("Key");
      EXPECT_EQ(row.at("Value"), "[" + property + "]");
      const std::vector<Row> component = Where(Table(msi, "Component"), "Component", row.at("Component_"));
      ASSERT_EQ(component.size(), 1u);
      EXPECT_EQ(component[0].at("Condition"), property) << "written only when given";
    }
    std::set<std::string> actions;
    for (const Row& row : Table(msi, "InstallExecuteSequence")) actions.insert(row.at("Action"));
    EXPECT_TRUE(actions.count("WriteIniValues") && actions.count("RemoveIniValues"));
  }
}

TEST_F(WindowsInstallerTables, LaunchConditionsNameTheOldestWindowsAndRefuseTheX64PackageOn32BitWindows) {
  for (const std::string arch : kArches) {
    SCOPED_TRACE(arch);
    const bool x64 = arch == "x64";
    const std::string msi = Msi(arch);
    if (msi.empty()) return;
    const std::vector<Row> conditions = Table(msi, "LaunchCondition");
    const std::vector<Row> windows7 = Where(conditions, "Condition", "Installed OR VersionNT >= 601");
    ASSERT_EQ(windows7.size(), 1u);
    EXPECT_NE(windows7[0].at("Description").find("Windows 7"), std::string::npos);
    EXPECT_EQ(Where(conditions, "Condition", "Installed OR VersionNT64").size(), x64 ? 1u : 0u);
    const ProgramResult info = RunProgram("/usr/bin/msiinfo", {"suminfo", msi});
    EXPECT_NE(info.out.find(x64 ? "Template: x64;" : "Template: Intel;"), std::string::npos) << info.out;
    EXPECT_EQ(Property(msi, "ALLUSERS"), "1") << "per machine";
    EXPECT_EQ(Property(msi, "ARPPRODUCTICON"), "DisplayAdmin.ico");
    EXPECT_EQ(Property(msi, "Manufacturer"), "VorlanCD");
    std::set<std::string> shortcuts;
    for (const Row& s : Table(msi, "Shortcut")) shortcuts.insert(s.at("Name") + " -> " + s.at("Target"));
    EXPECT_EQ(shortcuts, (std::set<std::string>{"DisplayAdmin -> [#DisplayAdmin.exe]", "Папка настроек VorlanCD -> [SETTINGSDIR]"}));
  }
}

