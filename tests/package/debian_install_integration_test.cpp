// The Debian packages of this build installed with dpkg, as root, in a throwaway root (the
// machine's own system seen through an overlay; nothing reaches the machine): the files
// where Debian puts them, a technician in the package's group who saves settings.ini and
// sends a text from the PATH, a till's user who only reads it, an upgrade that keeps both
// files, and a purge that leaves nothing.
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
#include "tests/support/throwaway_root.h"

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

// The throwaway root every step runs in.
testing_support::ThrowawayRoot* root = nullptr;

ProgramResult RunTool(const std::string& program, std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), program);
  return root->Run(args, input);
}

ProgramResult Dpkg(const std::vector<std::string>& args) { return RunTool("dpkg", args); }

// dpkg's word for the package's state: "installed", "config-files", "not-installed", ...
std::string PackageState() {
  const ProgramResult r = RunTool("dpkg-query", {"-W", "-f=${db:Status-Status}", kPackage});
  return r.exitCode == 0 && !r.out.empty() ? r.out : "not-installed";
}

// A path of the root, as the test sees it.
std::string In(const std::string& path) { return root->Path(path); }

struct stat Lstat(const std::string& path) {
  struct stat st {};
  if (lstat(In(path).c_str(), &st) != 0) st.st_mode = 0;
  return st;
}

// The group's id in the root's own group file.
gid_t GroupId(const std::string& name) {
  const ProgramResult r = RunTool("getent", {"group", name});
  const auto first = r.out.find(':'), second = r.out.find(':', first + 1);
  if (r.exitCode != 0 || second == std::string::npos) return static_cast<gid_t>(-1);
  return static_cast<gid_t>(std::stoul(r.out.substr(second + 1)));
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
    if (!root_.Usable()) GTEST_SKIP() << "no throwaway root: " << root_.WhyNot();
    root = &root_;
    for (const char* tool : {"dpkg", "dpkg-query", "dpkg-statoverride", "cpack", "useradd", "userdel", "usermod", "setpriv"})
      if (OnPath(tool).empty()) GTEST_SKIP() << tool << " is missing";
    if (PackageState() != "not-installed")
      GTEST_SKIP() << "the package " << kPackage << " is on this machine already (" << PackageState() << ")";
    if (GroupId(kGroup) != static_cast<gid_t>(-1)) GTEST_SKIP() << "a group " << kGroup << " exists already";
    // The manual pages' index is the machine's business: no mandb run for them here.
    fs::remove(In("/var/lib/man-db/auto-update"));

    const std::string build = fs::canonical(testing_support::BinDir() + "/..").string();
    const ProgramResult made = RunProgram(OnPath("cpack"), {"-G", "DEB", "--config", build + "/CPackConfig.cmake", "-B",
                                                            In("/tmp/vorlan-debs")});
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
    for (const char* name : {"vorlancd", "vorlancd-admin", "vorlancd-tools"}) {
      const std::string deb = std::string("/tmp/vorlan-debs/") + name + "_1.0.1-1_amd64.deb";
      ASSERT_TRUE(fs::exists(In(deb))) << made.out;
      debs_.push_back(deb);
    }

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

  void TearDown() override { root = nullptr; }

  void Install() {
    std::vector<std::string> args = {"-i"};
    args.insert(args.end(), debs_.begin(), debs_.end());
    const ProgramResult installed = Dpkg(args);
    ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
    ASSERT_EQ(PackageState(), "installed");
  }

  // `displayctl password set` typed on a terminal as `user`; its exit status.
  int SetPasswordAs(const std::string& user, const std::string& password) {
    testing_support::PseudoTerminal terminal;
    std::vector<std::string> args = AsUser(user, {"displayctl", "password", "set"});
    args.insert(args.begin(), {root_.Root(), "setpriv"});
    const pid_t pid = testing_support::StartProgramOnTerminal(OnPath("chroot"), args, terminal.SlavePath());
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

  testing_support::ThrowawayRoot root_;
  std::vector<std::string> debs_;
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
    EXPECT_EQ(fs::read_symlink(In(link)).string(), std::string("../lib/vorlancd/") + program);
    EXPECT_EQ(Lstat(std::string(kProgramDir) + "/" + program).st_mode & 07777, 0755u) << program;
  }
  EXPECT_EQ(fs::read_symlink(In(std::string(kProgramDir) + "/settings.ini")).string(), kSettings);
  EXPECT_EQ(fs::read_symlink(In(std::string(kProgramDir) + "/DisplayAdmin.conf")).string(), kToolConfig);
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
  EXPECT_TRUE(fs::exists(In("/usr/share/applications/vorlancd-displayadmin.desktop")));
  EXPECT_TRUE(fs::exists(In("/usr/share/icons/hicolor/scalable/apps/vorlancd-displayadmin.svg")));

  // A display on a pseudo-terminal that belongs to the serial devices' group.
  TempDir simDir;
  DisplaySimProcess sim({"--pty", simDir.File("display"), "--baud", "4800"}, simDir.Path());
  ASSERT_TRUE(sim.Started());
  ASSERT_EQ(chown(sim.Address().c_str(), 0, GroupId("dialout")), 0);
  ASSERT_EQ(chmod(sim.Address().c_str(), 0660), 0);
  const std::string display = "[VORLANCD0]\r\nfNum=5\r\nfType=0\r\nfIsComPort=1\r\nfComBaudRate=4800\r\nfComPortName=" +
                              sim.Address() + "\r\n";
  WriteFile(In(kSettings), display);

  // Outside the group the file is read-only, and nothing of it changes.
  EXPECT_EQ(SetPasswordAs(technician_, "Касса-7"), 1) << output_;
  EXPECT_EQ(ReadFile(In(kSettings)), display);

  // A member saves: a new file in the settings directory renamed over the old one, the link
  // beside the driver untouched.
  ASSERT_EQ(RunTool("usermod", {"--append", "--groups", kGroup, technician_}).exitCode, 0);
  ASSERT_EQ(SetPasswordAs(technician_, "Касса-7"), 0) << output_;
  const std::string saved = ReadFile(In(kSettings));
  EXPECT_EQ(saved.rfind(display, 0), 0u) << saved;
  EXPECT_NE(saved.find("PN1=$pbkdf2-sha256$"), std::string::npos) << saved;
  const struct stat st = Lstat(kSettings);
  EXPECT_EQ(st.st_mode, S_IFREG | 0664u) << "kept the mode of the file it replaced";
  EXPECT_EQ(std::to_string(st.st_uid), RunTool("id", {"-u", technician_}).out.substr(0, RunTool("id", {"-u", technician_}).out.size() - 1));
  EXPECT_EQ(st.st_gid, group) << "from the setgid directory";
  EXPECT_TRUE(S_ISLNK(Lstat(std::string(kProgramDir) + "/settings.ini").st_mode));

  // The technician sends through the driver from the PATH.
  ProgramResult sent = RunTool("setpriv", AsUser(technician_, {"displayctl", "send", "5", "Товар тест\\n1х2.34\\n567.89"}));
  ASSERT_EQ(sent.exitCode, 0) << sent.out << sent.err;
  auto frames = sim.WaitForFrames(1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].row1, "     Товар тест     ");
  EXPECT_EQ(frames[0].row2, "1х2.34        567.89");
  // Under a Russian locale displayctl answers from the installed catalogue.
  sent = RunTool("setpriv", AsUser(technician_, {"LANGUAGE=ru", "LC_ALL=C.UTF-8", "displayctl", "send", "5", "x"}));
  EXPECT_EQ(sent.exitCode, 0) << sent.err;
  EXPECT_EQ(sent.out, "0: выполнено\n");
  EXPECT_EQ(sim.WaitForFrames(2).size(), 2u);

  // The till's user, outside the group, reads the same settings through the Native component,
  // which looks for the installed driver's settings.ini.
  const std::string host = "onec-host";
  const std::string module = std::string(kProgramDir) + "/libVorlanCDNative.so";
  const ProgramResult settingsFile = RunTool("setpriv", AsUser(tillUser_, {host, "--native", module, "settings"}));
  ASSERT_EQ(settingsFile.exitCode, 0) << settingsFile.err;
  EXPECT_EQ(settingsFile.out, std::string(kProgramDir) + "/settings.ini\n");
  sent = RunTool("setpriv", AsUser(tillUser_, {host, "--native", module, "send", "5", "ДАТА"}));
  ASSERT_EQ(sent.exitCode, 0) << sent.err;
  EXPECT_EQ(sent.out, "0\n");
  frames = sim.WaitForFrames(3);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[2].row1, "        ДАТА        ");

  // An upgrade (the same package again) keeps the tool's edited configuration, the settings
  // and the modes.
  const std::string config = ReadFile(In(kToolConfig)) + "; edited on this till\n";
  WriteFile(In(kToolConfig), config);
  Install();
  EXPECT_EQ(ReadFile(In(kToolConfig)), config);
  EXPECT_EQ(ReadFile(In(kSettings)), saved);
  for (const auto& o : owned) {
    EXPECT_EQ(Lstat(o.path).st_mode & 07777, o.mode & 07777) << o.path << " after the upgrade";
    EXPECT_EQ(Lstat(o.path).st_gid, group) << o.path << " after the upgrade";
  }

  // A purge leaves nothing of the packages: their files, their directories, the group, the modes.
  std::vector<std::string> files;
  std::istringstream listed(RunTool("dpkg", {"-L", "vorlancd", "vorlancd-admin", "vorlancd-tools"}).out);
  for (std::string path; std::getline(listed, path);)
    if (!path.empty() && path[0] == '/' && !S_ISDIR(Lstat(path).st_mode)) files.push_back(path);
  ASSERT_GT(files.size(), 15u);
  // A save cut short leaves its temporary file; the purge takes it too.
  WriteFile(In("/var/lib/vorlancd/.settings.ini.leftover"), "x");
  const ProgramResult purged = Dpkg({"--purge", "vorlancd-admin", "vorlancd-tools", kPackage});
  ASSERT_EQ(purged.exitCode, 0) << purged.err;
  EXPECT_EQ(PackageState(), "not-installed");
  for (const std::string& path : files) EXPECT_EQ(Lstat(path).st_mode, 0u) << path << " is still there";
  for (const char* dir : {"/usr/lib/vorlancd", "/etc/vorlancd", "/var/lib/vorlancd", "/usr/share/vorlancd",
                          "/usr/share/doc/vorlancd"})
    EXPECT_EQ(Lstat(dir).st_mode, 0u) << dir << " is still there";
  EXPECT_EQ(GroupId(kGroup), static_cast<gid_t>(-1)) << "the group stays";
  EXPECT_EQ(RunTool("dpkg-statoverride", {"--list"}).out.find("vorlancd"), std::string::npos);
}

}  // namespace
