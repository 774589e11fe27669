// The Debian package of this build, made with cpack and unpacked with dpkg -x into a
// throwaway root: the files lie where Debian puts them, the programs find the driver and
// the link library beside themselves, displayctl send from there puts a text on display-sim,
// and lintian finds no error.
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
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    const std::string build = fs::canonical(testing_support::BinDir() + "/..").string();
    const std::string cpack = OnPath("cpack");
    ASSERT_FALSE(cpack.empty()) << "no cpack";
    const ProgramResult made =
        RunProgram(cpack, {"-G", "DEB", "--config", build + "/CPackConfig.cmake", "-B", dir_->File("out")});
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
    for (const auto& e : fs::directory_iterator(dir_->File("out")))
      if (e.path().extension() == ".deb") package_ = e.path().string();
    ASSERT_FALSE(package_.empty()) << made.out;
    const ProgramResult unpacked = RunProgram(OnPath("dpkg"), {"-x", package_, dir_->File("root")});
    ASSERT_EQ(unpacked.exitCode, 0) << unpacked.err;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string Installed(const std::string& name) { return dir_->File("root/usr/lib/vorlancd/" + name); }

  static TempDir* dir_;
  static std::string package_;
};

TempDir* DebianPackage::dir_ = nullptr;
std::string DebianPackage::package_;

TEST_F(DebianPackage, TheFilesLieWhereDebianPutsThem) {
  // Every entry that is not a directory: its mode, or where it links to.
  std::map<std::string, std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(dir_->File("root"))) {
    const std::string path = e.path().lexically_relative(dir_->File("root")).string();
    struct stat st {};
    ASSERT_EQ(lstat(e.path().c_str(), &st), 0) << path;
    if (S_ISLNK(st.st_mode)) found[path] = "-> " + fs::read_symlink(e.path()).string();
    else if (S_ISREG(st.st_mode)) found[path] = Octal(st.st_mode & 07777);
  }
  std::map<std::string, std::string> expected = {
      {"usr/lib/vorlancd/VorlanCDComServer.so", "644"},
      {"usr/lib/vorlancd/libzetlc.so", "644"},
      {"usr/lib/vorlancd/settings.ini", "-> /var/lib/vorlancd/settings.ini"},
      {"usr/lib/vorlancd/DisplayAdmin.conf", "-> /etc/vorlancd/DisplayAdmin.conf"},
      {"etc/vorlancd/DisplayAdmin.conf", "644"},
      {"usr/share/vorlancd/settings.ini", "644"},
      {"usr/share/applications/vorlancd-displayadmin.desktop", "644"},
      {"usr/share/icons/hicolor/scalable/apps/vorlancd-displayadmin.svg", "644"},
      {"usr/share/doc/vorlancd/copyright", "644"},
      {"usr/share/doc/vorlancd/changelog.gz", "644"},
      {"usr/share/locale/ru/LC_MESSAGES/displayctl.mo", "644"},
  };
  for (const char* program : {"DisplayAdmin", "displayctl", "display-sim", "converter-sim", "onec-host"}) {
    expected[std::string("usr/lib/vorlancd/") + program] = "755";
    expected[std::string("usr/bin/") + program] = std::string("-> ../lib/vorlancd/") + program;
  }
  EXPECT_EQ(found, expected);
  EXPECT_TRUE(fs::is_directory(dir_->File("root/var/lib/vorlancd")));
  EXPECT_TRUE(fs::is_empty(dir_->File("root/var/lib/vorlancd"))) << "settings.ini is the technicians', not the package's";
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

TEST_F(DebianPackage, LintianFindsNoError) {
  const std::string lintian = OnPath("lintian");
  if (lintian.empty()) GTEST_SKIP() << "lintian is not installed (scripts/setup installs it)";
  const ProgramResult checked = RunProgram(lintian, {"--fail-on", "error", "--tag-display-limit", "0", package_});
  EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;
  std::istringstream lines(checked.out);
  for (std::string line; std::getline(lines, line);) EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
}

}  // namespace
