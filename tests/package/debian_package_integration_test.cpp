// The Debian packages of this build, made with cpack and unpacked with dpkg -x into a
// throwaway root: each file lies where Debian puts it and in the package of its kind of till
// (the driver's takes no Qt), the programs find the driver and the link library beside
// themselves, displayctl send from there puts a text on display-sim, the manual pages show
// every command, option and exit status, and lintian finds no error and no warning.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/display_sim_process.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DisplaySimProcess;
using testing_support::ProgramResult;
using testing_support::RunProgram;
using testing_support::TempDir;

std::string Octal(unsigned mode) {
  std::ostringstream s;
  s << std::oct << mode;
  return s.str();
}

std::string OnPath(const std::string& program) {
  std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  for (std::string dir; std::getline(path, dir, ':');) {
    const std::string candidate = dir + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

class DebianPackage : public ::testing::Test {
 protected:
  // The packages are made once for the suite; what went wrong there fails every test (a
  // failure of the suite's set-up alone would show as tests skipped).
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    setupError_ = MakePackages();
  }
  void SetUp() override { ASSERT_EQ(setupError_, "") << "the packages were not made"; }

  static std::string MakePackages() {
    const std::string build = fs::canonical(testing_support::BinDir() + "/..").string();
    const std::string cpack = OnPath("cpack");
    if (cpack.empty()) return "no cpack";
    const ProgramResult made =
        RunProgram(cpack, {"-G", "DEB", "--config", build + "/CPackConfig.cmake", "-B", dir_->File("out")});
    if (made.exitCode != 0) return made.out + made.err;
    for (const char* name : {"vorlancd", "vorlancd-admin", "vorlancd-tools"}) {
      const std::string deb = dir_->File(std::string("out/") + name + "_1.0.1-1_amd64.deb");
      if (!fs::exists(deb)) return "no " + deb + ": " + made.out;
      packages_[name] = deb;
      for (const std::string& into : {dir_->File("root"), dir_->File(std::string("each/") + name)}) {
        fs::create_directories(into);
        const ProgramResult unpacked = RunProgram(OnPath("dpkg"), {"-x", deb, into});
        if (unpacked.exitCode != 0) return "dpkg -x " + deb + ": " + unpacked.err;
      }
    }
    return "";
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string Installed(const std::string& name) { return dir_->File("root/usr/lib/vorlancd/" + name); }

  static std::string Field(const std::string& package, const std::string& field) {
    const ProgramResult r = RunProgram(OnPath("dpkg-deb"), {"-f", packages_.at(package), field});
    return r.out.empty() ? r.out : r.out.substr(0, r.out.size() - 1);
  }

  static TempDir* dir_;
  static std::string setupError_;
  static std::map<std::string, std::string> packages_;  // name -> .deb
};

TempDir* DebianPackage::dir_ = nullptr;
std::string DebianPackage::setupError_;
std::map<std::string, std::string> DebianPackage::packages_;

TEST_F(DebianPackage, EachFileLiesWhereDebianPutsItInThePackageOfItsKindOfTill) {
  // Every entry that is not a directory, by package: its mode, or where it links to.
  std::map<std::string, std::map<std::string, std::string>> found;
  for (const auto& [name, deb] : packages_) {
    const std::string root = dir_->File("each/" + name);
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      const std::string path = e.path().lexically_relative(root).string();
      struct stat st {};
      ASSERT_EQ(lstat(e.path().c_str(), &st), 0) << path;
      if (S_ISLNK(st.st_mode)) found[name][path] = "-> " + fs::read_symlink(e.path()).string();
      else if (S_ISREG(st.st_mode)) found[name][path] = Octal(st.st_mode & 07777);
    }
  }
  std::map<std::string, std::map<std::string, std::string>> expected;
  expected["vorlancd"] = {
      {"usr/lib/vorlancd/VorlanCDComServer.so", "644"},
      {"usr/lib/vorlancd/libVorlanCDNative.so", "644"},
      {"usr/lib/vorlancd/libzetlc.so", "644"},
      {"usr/lib/vorlancd/displayctl", "755"},
      {"usr/bin/displayctl", "-> ../lib/vorlancd/displayctl"},
      {"usr/lib/vorlancd/settings.ini", "-> /var/lib/vorlancd/settings.ini"},
      {"usr/lib/vorlancd/DisplayAdmin.conf", "-> /etc/vorlancd/DisplayAdmin.conf"},
      {"etc/vorlancd/DisplayAdmin.conf", "644"},
      {"usr/share/vorlancd/settings.ini", "644"},
      {"usr/share/locale/ru/LC_MESSAGES/displayctl.mo", "644"},
      {"usr/share/man/man1/displayctl.1.gz", "644"},
      {"usr/share/man/ru/man1/displayctl.1.gz", "644"},
  };
  // The equipment library's driver goes with the others once it is built.
  if (fs::exists(testing_support::BinDir() + "/libVorlanCDEquipment.so"))
    expected["vorlancd"]["usr/lib/vorlancd/libVorlanCDEquipment.so"] = "644";
  expected["vorlancd-admin"] = {
      {"usr/lib/vorlancd/DisplayAdmin", "755"},
      {"usr/bin/DisplayAdmin", "-> ../lib/vorlancd/DisplayAdmin"},
      {"usr/share/applications/vorlancd-displayadmin.desktop", "644"},
      {"usr/share/icons/hicolor/scalable/apps/vorlancd-displayadmin.svg", "644"},
      {"usr/share/man/man1/DisplayAdmin.1.gz", "644"},
  };
  for (const char* program : {"display-sim", "converter-sim", "onec-host"}) {
    expected["vorlancd-tools"][std::string("usr/lib/vorlancd/") + program] = "755";
    expected["vorlancd-tools"][std::string("usr/bin/") + program] = std::string("-> ../lib/vorlancd/") + program;
    expected["vorlancd-tools"][std::string("usr/share/man/man1/") + program + ".1.gz"] = "644";
  }
  for (auto& [name, files] : expected) {
    files["usr/share/doc/" + name + "/copyright"] = "644";
    files["usr/share/doc/" + name + "/changelog.Debian.gz"] = "644";
  }
  EXPECT_EQ(found, expected);
  EXPECT_TRUE(fs::is_directory(dir_->File("each/vorlancd/var/lib/vorlancd")));
  EXPECT_TRUE(fs::is_empty(dir_->File("each/vorlancd/var/lib/vorlancd"))) << "settings.ini is the technicians', not the package's";
  // The Linux sample names a Linux device.
  const std::string sample = testing_support::ReadFile(dir_->File("root/usr/share/vorlancd/settings.ini"));
  EXPECT_NE(sample.find(";fComPortName=/dev/ttyUSB0\n"), std::string::npos) << sample;
  EXPECT_EQ(sample.find("COM1"), std::string::npos) << sample;
}

TEST_F(DebianPackage, AHeadlessTillTakesNoQtAndTheOthersComeWithTheirOwnBuild) {
  const std::string driver = Field("vorlancd", "Depends");
  for (const char* unwanted : {"qt", "libgl", "libopengl", "fonts-"})
    EXPECT_EQ(driver.find(unwanted), std::string::npos) << unwanted << " in " << driver;
  EXPECT_NE(driver.find("adduser"), std::string::npos) << driver;
  for (const char* name : {"vorlancd-admin", "vorlancd-tools"}) {
    EXPECT_NE(Field(name, "Depends").find("vorlancd (= 1.0.1-1)"), std::string::npos) << name;
    // They take over files of the single package of 1.0.1.
    EXPECT_EQ(Field(name, "Breaks"), "vorlancd (<< 1.0.1-1)") << name;
    EXPECT_EQ(Field(name, "Replaces"), "vorlancd (<< 1.0.1-1)") << name;
  }
  const std::string admin = Field("vorlancd-admin", "Depends");
  for (const char* needed : {"libqt6widgets6", "qt6-translations-l10n", "fonts-dejavu-extra"})
    EXPECT_NE(admin.find(needed), std::string::npos) << needed << " not in " << admin;
  EXPECT_EQ(RunProgram(OnPath("dpkg"), {"--compare-versions", Field("vorlancd", "Version"), "gt", "1.0.1"}).exitCode, 0);
}

TEST_F(DebianPackage, ProgramsLookForLibrariesOnlyBesideThemselves) {
  const std::string build = fs::canonical(testing_support::BinDir() + "/..").string();
  for (const char* program : {"DisplayAdmin", "displayctl", "converter-sim"}) {
    const ProgramResult elf = RunProgram(OnPath("readelf"), {"-d", Installed(program)});
    ASSERT_EQ(elf.exitCode, 0) << elf.err;
    EXPECT_NE(elf.out.find("[$ORIGIN]"), std::string::npos) << program << elf.out;
    EXPECT_EQ(elf.out.find(build), std::string::npos) << program << " points into the build tree";
  }
}

TEST_F(DebianPackage, DisplayctlSendFromTheInstalledDirectoryReachesDisplaySim) {
  TempDir simDir;
  const std::string link = simDir.File("display");
  DisplaySimProcess sim({"--pty", link, "--baud", "4800"}, simDir.Path());
  ASSERT_TRUE(sim.Started());
  // The link beside the driver points into the machine's /var; here a file stands in its place.
  fs::remove(Installed("settings.ini"));
  testing_support::WriteFile(Installed("settings.ini"), "[VORLANCD0]\r\nfNum=5\r\nfType=0\r\nfIsComPort=1\r\n"
                                                        "fComBaudRate=4800\r\nfComPortName=" + link + "\r\n");
  // Nothing of the build is on the way: a clean environment and the root as working directory.
  const ProgramResult sent = RunProgram("/usr/bin/env", {"-i", "PATH=/usr/bin:/bin", Installed("displayctl"), "send",
                                                         "5", "Товар тест\\n1х2.34\\n567.89"},
                                        "", dir_->File("root"));
  fs::remove(Installed("settings.ini"));
  ASSERT_EQ(sent.exitCode, 0) << sent.out << sent.err;
  const auto frames = sim.WaitForFrames(1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].row1, "     Товар тест     ");
  EXPECT_EQ(frames[0].row2, "1х2.34        567.89");
  EXPECT_EQ(frames[0].note, "");
}

TEST_F(DebianPackage, LintianFindsNoErrorAndNoWarning) {
  const std::string lintian = OnPath("lintian");
  if (lintian.empty()) GTEST_SKIP() << "lintian is not installed (scripts/setup installs it)";
  std::vector<std::string> args = {"--fail-on", "error,warning", "--tag-display-limit", "0"};
  for (const auto& [name, deb] : packages_) args.push_back(deb);
  const ProgramResult checked = RunProgram(lintian, args);
  EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;
  std::istringstream lines(checked.out);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
    EXPECT_NE(line.rfind("W: ", 0), 0u) << line;
  }
}

// A manual page as man shows it, without its fonts, on lines too long to break or hyphenate;
// groff reads and writes UTF-8 whatever locale the caller has (or has not).
std::string ManualPage(const std::string& gz) {
  const ProgramResult r = RunProgram(
      "/bin/sh", {"-c", "gzip -dc '" + gz + "' | LC_ALL=C.UTF-8 groff -k -man -Tutf8 -P-cbou -rLL=2000n -rHY=0 -ww 2>&1"});
  return r.out;
}

TEST_F(DebianPackage, DisplayctlsManualPagesShowEveryCommandOptionAndExitStatus) {
  const std::string english = ManualPage(dir_->File("root/usr/share/man/man1/displayctl.1.gz"));
  const std::string russian = ManualPage(dir_->File("root/usr/share/man/ru/man1/displayctl.1.gz"));
  EXPECT_EQ(english.find("troff:"), std::string::npos) << english;  // no warning of groff
  // What the help says, whichever way it is laid out: every command with its options, every
  // exit status.
  const auto words = [](const std::string& text) {
    std::string joined;
    std::istringstream in(text);
    for (std::string word; in >> word;) joined += (joined.empty() ? "" : " ") + word;
    return joined;
  };
  const std::string en = words(english), ru = words(russian);
  for (const char* command : {"check", "configure", "discover", "display list", "display add", "display set",
                              "display remove", "firmware check", "firmware encode", "firmware upload", "list",
                              "notify", "password set", "password check", "ports", "send"}) {
    EXPECT_NE(en.find(std::string("displayctl ") + command), std::string::npos) << command;
    EXPECT_NE(ru.find(std::string("displayctl ") + command), std::string::npos) << command;
  }
  for (const char* option : {"--settings", "--connect", "--json", "--ip", "--mask", "--baud", "--framing", "--wait",
                             "--port", "--speed", "--host", "--tcp-port", "--keep", "--no-keep", "--number",
                             "--section", "--password-stdin", "--image", "--fast", "--version"}) {
    EXPECT_NE(en.find(option), std::string::npos) << option;
    EXPECT_NE(ru.find(option), std::string::npos) << option;
  }
  for (const char* status : {"0 done (send: the text was sent)", "1 the job failed", "2 wrong usage",
                             "8 send, display set, display remove: no display has that number",
                             "130 firmware upload: stopped by Ctrl-C"})
    EXPECT_NE(en.find(status), std::string::npos) << status << "\n" << english;
  for (const char* status : {"0 выполнено", "2 неверный вызов", "130 «firmware upload»: прервано по Ctrl-C"})
    EXPECT_NE(ru.find(status), std::string::npos) << status << "\n" << russian;
  EXPECT_NE(ru.find("КОД ВОЗВРАТА"), std::string::npos);
  EXPECT_NE(ru.find("--settings ФАЙЛ"), std::string::npos) << "the Russian help's placeholders";

  for (const char* page : {"DisplayAdmin", "display-sim", "converter-sim", "onec-host"}) {
    const std::string text = ManualPage(dir_->File(std::string("root/usr/share/man/man1/") + page + ".1.gz"));
    EXPECT_NE(text.find("NAME"), std::string::npos) << page << text;
    EXPECT_EQ(text.find("troff:"), std::string::npos) << page << text;
  }
  EXPECT_NE(words(ManualPage(dir_->File("root/usr/share/man/man1/DisplayAdmin.1.gz"))).find("It takes no arguments."),
            std::string::npos);
}

}  // namespace
