// The Debian package of this build installed for real with dpkg, as root: the files where
// Debian puts them, a technician in the package's group who saves settings.ini and sends a
// text from the PATH, a till's user who only reads it, an upgrade that keeps both files, and
// a purge that leaves nothing. Everything the test makes (the package's installation, two
// users) is removed again, also when a check fails on the way.
//
// One test: installing is system-wide, so the story runs in one process, one step after the
// other, and never beside another copy of itself.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/display_sim_process.h"
#include "tests/support/program_run.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DisplaySimProcess;
using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempDir;
using testing_support::WriteFile;

constexpr char kPackage[] = "vorlancd";
constexpr char kGroup[] = "vorlancd";
constexpr char kProgramDir[] = "/usr/lib/vorlancd";
constexpr char kSettings[] = "/var/lib/vorlancd/settings.ini";
constexpr char kToolConfig[] = "/etc/vorlancd/DisplayAdmin.conf";

std::string OnPath(const std::string& program) {
  for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
    const std::string candidate = std::string(dir) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

ProgramResult RunTool(const std::string& program, const std::vector<std::string>& args, const std::string& input = "") {
  return RunProgram(OnPath(program), args, input);
}

// dpkg, waiting a while for its lock when another installation holds it.
ProgramResult Dpkg(const std::vector<std::string>& args) {
  ProgramResult result;
  for (int attempt = 0; attempt < 60; ++attempt) {
    result = RunTool("dpkg", args);
    if (result.exitCode == 0 || result.err.find("lock") == std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  return result;
}

// dpkg's word for the package's state: "installed", "config-files", "not-installed", ...
std::string PackageState() {
  const ProgramResult r = RunTool("dpkg-query", {"-W", "-f=${db:Status-Status}", kPackage});
  return r.exitCode == 0 && !r.out.empty() ? r.out : "not-installed";
}

struct stat Lstat(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) st.st_mode = 0;
  return st;
}

gid_t GroupId(const std::string& name) {
  const group* g = getgrnam(name.c_str());
  return g ? g->gr_gid : static_cast<gid_t>(-1);
}

// Runs `args` as `user` with the groups /etc/group gives that user, in a clean environment
// where PATH is the system's.
std::vector<std::string> AsUser(const std::string& user, std::vector<std::string> args) {
  std::vector<std::string> all = {"--reuid=" + user, "--regid=" + user, "--init-groups", "--",
                                  "/usr/bin/env", "-i", "PATH=/usr/bin:/bin"};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

class InstalledPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "installing a package needs root";
    for (const char* tool : {"dpkg", "dpkg-query", "dpkg-statoverride", "cpack", "useradd", "userdel", "usermod", "setpriv"})
      if (OnPath(tool).empty()) GTEST_SKIP() << tool << " is missing";
    if (PackageState() != "not-installed")
      GTEST_SKIP() << "the package " << kPackage << " is on this machine already (" << PackageState()
                   << "); the test would remove it";
    if (getgrnam(kGroup) != nullptr) GTEST_SKIP() << "a group " << kGroup << " exists already";

    const std::string build = fs::canonical(testing_support::BinDir() + "/..").string();
    const ProgramResult made = RunProgram(OnPath("cpack"), {"-G", "DEB", "--config", build + "/CPackConfig.cmake", "-B",
                                                            dir_.File("out")});
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
    for (const auto& e : fs::directory_iterator(dir_.File("out")))
      if (e.path().extension() == ".deb") deb_ = e.path().string();
    ASSERT_FALSE(deb_.empty()) << made.out;

    // A technician and a till's user; the serial devices' group is dialout, as on Debian.
    const std::string suffix = std::to_string(getpid());
    for (std::string* user : {&technician_, &tillUser_}) {
      *user = (user == &technician_ ? "vlcdtech" : "vlcdtill") + suffix;
      const ProgramResult added =
          RunTool("useradd", {"--system", "--user-group", "--no-create-home", "--shell", "/usr/sbin/nologin", *user});
      ASSERT_EQ(added.exitCode, 0) << added.err;
      users_.push_back(*user);
      ASSERT_EQ(RunTool("usermod", {"--append", "--groups", "dialout", *user}).exitCode, 0);
    }
  }

  void TearDown() override {
    // Whatever happened above: no installation and no user of ours stays.
    if (!deb_.empty() && PackageState() != "not-installed") {
      const ProgramResult purged = Dpkg({"--purge", kPackage});
      EXPECT_EQ(purged.exitCode, 0) << purged.err;
    }
    for (const std::string& user : users_) RunTool("userdel", {user});
  }

  void Install() {
    const ProgramResult installed = Dpkg({"-i", deb_});
    ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
    ASSERT_EQ(PackageState(), "installed");
  }

  // `displayctl password set` typed on a terminal as `user`; its exit status.
  int SetPasswordAs(const std::string& user, const std::string& password) {
    testing_support::PseudoTerminal terminal;
    const pid_t pid = testing_support::StartProgramOnTerminal(
        OnPath("setpriv"), AsUser(user, {"displayctl", "password", "set"}), terminal.SlavePath());
    std::string seen;
    for (const char* prompt : {"Введите пароль: ", "Подтверждение: "}) {
      for (int i = 0; i < 50 && seen.find(prompt) == std::string::npos; ++i) seen += terminal.Drain(100);
      if (seen.find(prompt) == std::string::npos) break;  // it ended early; its status says why
      terminal.Write(password + "\n");
    }
    const int status = testing_support::FinishProgram(pid);
    seen += terminal.Drain(100);
    output_ = seen;
    return status;
  }

  TempDir dir_;
  std::string deb_;
  std::string technician_, tillUser_;
  std::vector<std::string> users_;
  std::string output_;
};

TEST_F(InstalledPackage, MembersEditTheSettingsTheTillReadsThemUpgradesKeepThemAndPurgeLeavesNothing) {
  Install();

  // Where Debian puts things.
  for (const char* program : {"DisplayAdmin", "displayctl", "display-sim", "converter-sim", "onec-host"}) {
    const std::string link = std::string("/usr/bin/") + program;
    ASSERT_TRUE(S_ISLNK(Lstat(link).st_mode)) << link;
    EXPECT_EQ(fs::read_symlink(link).string(), std::string("../lib/vorlancd/") + program);
    EXPECT_EQ(Lstat(std::string(kProgramDir) + "/" + program).st_mode & 07777, 0755u) << program;
  }
  EXPECT_EQ(fs::read_symlink(std::string(kProgramDir) + "/settings.ini").string(), kSettings);
  EXPECT_EQ(fs::read_symlink(std::string(kProgramDir) + "/DisplayAdmin.conf").string(), kToolConfig);
  const gid_t group = GroupId(kGroup);
  ASSERT_NE(group, static_cast<gid_t>(-1)) << "no group " << kGroup;
  struct {
    const char* path;
    mode_t mode;
  } const owned[] = {{"/var/lib/vorlancd", S_IFDIR | 02775}, {kSettings, S_IFREG | 0664}, {kToolConfig, S_IFREG | 0640}};
  for (const auto& o : owned) {
    const struct stat st = Lstat(o.path);
    EXPECT_EQ(st.st_mode, o.mode) << o.path;
    EXPECT_EQ(st.st_uid, 0u) << o.path;
    EXPECT_EQ(st.st_gid, group) << o.path;
  }
  EXPECT_NE(RunTool("dpkg-query", {"-W", "-f=${Conffiles}", kPackage}).out.find(kToolConfig), std::string::npos);
  const ProgramResult sections = RunTool("readelf", {"-S", std::string(kProgramDir) + "/VorlanCDComServer.so"});
  EXPECT_EQ(sections.out.find(".symtab"), std::string::npos) << "not stripped";
  EXPECT_TRUE(fs::exists("/usr/share/applications/vorlancd-displayadmin.desktop"));
  EXPECT_TRUE(fs::exists("/usr/share/icons/hicolor/scalable/apps/vorlancd-displayadmin.svg"));

  // A display on a pseudo-terminal that belongs to the serial devices' group.
  TempDir simDir;
  DisplaySimProcess sim({"--pty", simDir.File("display"), "--baud", "4800"}, simDir.Path());
  ASSERT_TRUE(sim.Started());
  ASSERT_EQ(chown(sim.Address().c_str(), 0, GroupId("dialout")), 0);
  ASSERT_EQ(chmod(sim.Address().c_str(), 0660), 0);
  const std::string display = "[VORLANCD0]\r\nfNum=5\r\nfType=0\r\nfIsComPort=1\r\nfComBaudRate=4800\r\nfComPortName=" +
                              sim.Address() + "\r\n";
  WriteFile(kSettings, display);

  // Outside the group the file is read-only, and nothing of it changes.
  EXPECT_EQ(SetPasswordAs(technician_, "Касса-7"), 1) << output_;
  EXPECT_EQ(ReadFile(kSettings), display);

  // A member saves: a new file in the settings directory renamed over the old one, the link
  // beside the driver untouched.
  ASSERT_EQ(RunTool("usermod", {"--append", "--groups", kGroup, technician_}).exitCode, 0);
  ASSERT_EQ(SetPasswordAs(technician_, "Касса-7"), 0) << output_;
  const std::string saved = ReadFile(kSettings);
  EXPECT_EQ(saved.rfind(display, 0), 0u) << saved;
  EXPECT_NE(saved.find("PN1=$pbkdf2-sha256$"), std::string::npos) << saved;
  const struct stat st = Lstat(kSettings);
  EXPECT_EQ(st.st_mode, S_IFREG | 0664u) << "kept the mode of the file it replaced";
  EXPECT_EQ(st.st_uid, getpwnam(technician_.c_str())->pw_uid);
  EXPECT_EQ(st.st_gid, group) << "from the setgid directory";
  EXPECT_TRUE(S_ISLNK(Lstat(std::string(kProgramDir) + "/settings.ini").st_mode));

  // The technician sends through the driver from the PATH.
  ProgramResult sent = RunProgram(OnPath("setpriv"), AsUser(technician_, {"displayctl", "send", "5", "Товар тест\\n1х2.34\\n567.89"}));
  ASSERT_EQ(sent.exitCode, 0) << sent.out << sent.err;
  auto frames = sim.WaitForFrames(1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].row1, "     Товар тест     ");
  EXPECT_EQ(frames[0].row2, "1х2.34        567.89");
  // Under a Russian locale displayctl answers from the installed catalogue.
  sent = RunProgram(OnPath("setpriv"), AsUser(technician_, {"LANGUAGE=ru", "LC_ALL=C.UTF-8", "displayctl", "send", "5", "x"}));
  EXPECT_EQ(sent.exitCode, 0) << sent.err;
  EXPECT_EQ(sent.out, "0: выполнено\n");
  EXPECT_EQ(sim.WaitForFrames(2).size(), 2u);

  // The till's user, outside the group, reads the same settings through the Native component,
  // which looks for the installed driver's settings.ini.
  TempDir moduleDir;
  ASSERT_EQ(chmod(moduleDir.Path().c_str(), 0755), 0);
  for (const char* file : {"libVorlanCDNative.so", "onec-host"})
    fs::copy_file(testing_support::BinDir() + "/" + file, moduleDir.File(file));
  const std::string host = moduleDir.File("onec-host");
  const std::string module = moduleDir.File("libVorlanCDNative.so");
  const ProgramResult settingsFile = RunProgram(OnPath("setpriv"), AsUser(tillUser_, {host, "--native", module, "settings"}));
  ASSERT_EQ(settingsFile.exitCode, 0) << settingsFile.err;
  EXPECT_EQ(settingsFile.out, std::string(kProgramDir) + "/settings.ini\n");
  sent = RunProgram(OnPath("setpriv"), AsUser(tillUser_, {host, "--native", module, "send", "5", "ДАТА"}));
  ASSERT_EQ(sent.exitCode, 0) << sent.err;
  EXPECT_EQ(sent.out, "0\n");
  frames = sim.WaitForFrames(3);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[2].row1, "        ДАТА        ");

  // An upgrade (the same package again) keeps the tool's edited configuration, the settings
  // and the modes.
  const std::string config = ReadFile(kToolConfig) + "; edited on this till\n";
  WriteFile(kToolConfig, config);
  Install();
  EXPECT_EQ(ReadFile(kToolConfig), config);
  EXPECT_EQ(ReadFile(kSettings), saved);
  for (const auto& o : owned) {
    EXPECT_EQ(Lstat(o.path).st_mode & 07777, o.mode & 07777) << o.path << " after the upgrade";
    EXPECT_EQ(Lstat(o.path).st_gid, group) << o.path << " after the upgrade";
  }

  // A purge leaves nothing of the package: its files, its directories, its group, its modes.
  std::vector<std::string> files;
  std::istringstream listed(RunTool("dpkg", {"-L", kPackage}).out);
  for (std::string path; std::getline(listed, path);)
    if (!path.empty() && !S_ISDIR(Lstat(path).st_mode)) files.push_back(path);
  ASSERT_GT(files.size(), 15u);
  // A save cut short leaves its temporary file; the purge takes it too.
  WriteFile("/var/lib/vorlancd/.settings.ini.leftover", "x");
  const ProgramResult purged = Dpkg({"--purge", kPackage});
  ASSERT_EQ(purged.exitCode, 0) << purged.err;
  EXPECT_EQ(PackageState(), "not-installed");
  for (const std::string& path : files) EXPECT_EQ(Lstat(path).st_mode, 0u) << path << " is still there";
  for (const char* dir : {"/usr/lib/vorlancd", "/etc/vorlancd", "/var/lib/vorlancd", "/usr/share/vorlancd",
                          "/usr/share/doc/vorlancd"})
    EXPECT_EQ(Lstat(dir).st_mode, 0u) << dir << " is still there";
  EXPECT_EQ(getgrnam(kGroup), nullptr) << "the group stays";
  EXPECT_EQ(RunTool("dpkg-statoverride", {"--list"}).out.find("vorlancd"), std::string::npos);
}

}  // namespace
