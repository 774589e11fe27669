// An upgrade from vorlancd 1.0.1, the single package before the split (rebuilt from its
// control data and file list in old_vorlancd_1.0.1/), to the three packages of this build,
// with dpkg in a throwaway root (the machine's own system seen through an overlay): the
// technician's settings.ini and edited DisplayAdmin.conf stay, every file of the old package
// is now some new package's or gone, nothing is left beside them, and a purge removes all.
// A headless till then takes vorlancd alone, without Qt.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/throwaway_root.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempDir;
using testing_support::ThrowawayRoot;
using testing_support::WriteFile;

constexpr char kFixture[] = VORLAN_SOURCE_DIR "/tests/package/old_vorlancd_1.0.1";
const char* const kNewPackages[] = {"vorlancd", "vorlancd-admin", "vorlancd-tools"};

// The old package, built with dpkg-deb from the fixture; its paths (no directories) in `paths`.
std::string BuildOldPackage(const std::string& dir, std::set<std::string>& paths) {
  const std::string tree = dir + "/old";
  fs::create_directories(tree + "/DEBIAN");
  for (const char* control : {"control", "conffiles", "postinst", "postrm"})
    fs::copy_file(std::string(kFixture) + "/" + control, tree + "/DEBIAN/" + control);
  std::istringstream files(ReadFile(std::string(kFixture) + "/files"));
  for (std::string line; std::getline(files, line);) {
    std::istringstream in(line);
    std::string kind, path, extra;
    in >> kind >> path >> extra;
    if (kind.empty() || kind[0] == '#') continue;
    const std::string at = tree + "/" + path;
    fs::create_directories(kind == "dir" ? at : fs::path(at).parent_path().string());
    if (kind == "dir") continue;
    paths.insert("/" + path);
    if (kind == "link") {
      fs::create_symlink(extra, at);
      continue;
    }
    WriteFile(at, extra.empty() ? "vorlancd 1.0.1 " + path + "\n" : ReadFile(std::string(kFixture) + "/" + extra));
    chmod(at.c_str(), kind == "file755" ? 0755 : 0644);
  }
  const ProgramResult built = RunProgram("/usr/bin/dpkg-deb", {"--root-owner-group", "--build", tree, dir + "/old.deb"});
  return built.exitCode == 0 ? dir + "/old.deb" : "";
}

class DebianUpgrade : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!root_.Usable()) GTEST_SKIP() << "no throwaway root: " << root_.WhyNot();
    const ProgramResult state = RunProgram("/usr/bin/dpkg-query", {"-W", "-f=${db:Status-Status}", "vorlancd"});
    if (state.exitCode == 0 && state.out != "not-installed")
      GTEST_SKIP() << "vorlancd is on this machine (" << state.out << "); the root would start from it";
    const std::string build = fs::canonical(testing_support::BinDir() + "/..").string();
    const ProgramResult made = RunProgram("/usr/bin/cpack", {"-G", "DEB", "--config", build + "/CPackConfig.cmake", "-B",
                                                             root_.Path("/tmp/vorlan-debs")});
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
    for (const char* name : kNewPackages) {
      const std::string deb = std::string("/tmp/vorlan-debs/") + name + "_1.0.1-1_amd64.deb";
      ASSERT_TRUE(fs::exists(root_.Path(deb))) << made.out;
      debs_.push_back(deb);
    }
    const std::string old = BuildOldPackage(root_.Path("/tmp"), oldPaths_);
    ASSERT_FALSE(old.empty());
    oldDeb_ = "/tmp/old.deb";
    // The manual pages' index is the machine's business: no mandb run for them here.
    fs::remove(root_.Path("/var/lib/man-db/auto-update"));
  }

  ProgramResult Dpkg(std::vector<std::string> args) {
    args.insert(args.begin(), "dpkg");
    return root_.Run(args);
  }
  // The paths (no directories) dpkg lists for `package` in the root.
  std::set<std::string> Listed(const std::string& package) {
    std::set<std::string> paths;
    std::istringstream lines(Dpkg({"-L", package}).out);
    for (std::string path; std::getline(lines, path);)
      if (!path.empty() && !fs::is_directory(fs::symlink_status(root_.Path(path)))) paths.insert(path);
    return paths;
  }
  bool Exists(const std::string& path) { return fs::symlink_status(root_.Path(path)).type() != fs::file_type::not_found; }
  // Everything under `dir` of the root as the root shows it, directories included.
  std::set<std::string> Entries(const std::string& dir) {
    std::set<std::string> paths;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(root_.Path(dir), ec))
      paths.insert(dir + "/" + e.path().lexically_relative(root_.Path(dir)).string());
    return paths;
  }
  // What was written under `dir` of the root since it was made, as paths of the root.
  std::set<std::string> WrittenUnder(const std::string& dir) {
    std::set<std::string> paths;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(root_.Written() + dir, ec))
      if (!e.is_directory() || e.is_symlink())
        paths.insert(dir + "/" + e.path().lexically_relative(root_.Written() + dir).string());
    return paths;
  }

  ThrowawayRoot root_;
  std::vector<std::string> debs_;
  std::string oldDeb_;
  std::set<std::string> oldPaths_;
};

TEST_F(DebianUpgrade, FromTheSinglePackageKeepsTheSettingsAndLeavesNothingBehind) {
  ProgramResult r = Dpkg({"-i", oldDeb_});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  const std::string settings = "[VORLANCD0]\r\nfNum=5\r\nfComPortName=/dev/ttyUSB0\r\n";
  WriteFile(root_.Path("/var/lib/vorlancd/settings.ini"), settings);
  const std::string config = ReadFile(root_.Path("/etc/vorlancd/DisplayAdmin.conf")) + "; edited on this till\n";
  WriteFile(root_.Path("/etc/vorlancd/DisplayAdmin.conf"), config);

  std::vector<std::string> install = {"-i"};
  install.insert(install.end(), debs_.begin(), debs_.end());
  r = Dpkg(install);
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  for (const char* name : kNewPackages)
    EXPECT_EQ(root_.Run({"dpkg-query", "-W", "-f=${db:Status-Status} ${Version}", name}).out, "installed 1.0.1-1")
        << name;
  EXPECT_EQ(ReadFile(root_.Path("/var/lib/vorlancd/settings.ini")), settings);
  EXPECT_EQ(ReadFile(root_.Path("/etc/vorlancd/DisplayAdmin.conf")), config);
  struct stat st {};
  ASSERT_EQ(stat(root_.Path("/var/lib/vorlancd").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 02775u);

  // Every file of the old package is now one of a new package's, or gone.
  std::set<std::string> owned;
  for (const char* name : kNewPackages) {
    const auto listed = Listed(name);
    for (const std::string& path : listed) EXPECT_TRUE(Exists(path)) << path << " of " << name << " is missing";
    owned.insert(listed.begin(), listed.end());
  }
  for (const std::string& path : oldPaths_)
    EXPECT_EQ(Exists(path), owned.count(path) == 1) << path;
  EXPECT_TRUE(owned.count("/usr/lib/vorlancd/DisplayAdmin") && owned.count("/usr/lib/vorlancd/onec-host"));
  EXPECT_FALSE(Exists("/usr/share/doc/vorlancd/changelog.gz")) << "the old changelog is gone";
  // Nothing beside the packages' own files: no copy that dpkg kept aside, no stray file.
  for (const std::string dir : {"/usr/lib/vorlancd", "/usr/share/vorlancd", "/usr/share/doc/vorlancd",
                                "/usr/share/doc/vorlancd-admin", "/usr/share/doc/vorlancd-tools", "/etc/vorlancd"})
    for (const std::string& path : WrittenUnder(dir)) EXPECT_EQ(owned.count(path), 1u) << path << " left behind";
  EXPECT_EQ(WrittenUnder("/var/lib/vorlancd"), std::set<std::string>{"/var/lib/vorlancd/settings.ini"});

  // The purge takes everything of all three, and the group.
  r = Dpkg({"--purge", "vorlancd-admin", "vorlancd-tools", "vorlancd"});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  for (const std::string& path : owned) EXPECT_FALSE(Exists(path)) << path;
  for (const char* dir : {"/usr/lib/vorlancd", "/etc/vorlancd", "/var/lib/vorlancd", "/usr/share/vorlancd"})
    EXPECT_FALSE(Exists(dir)) << dir << " still holds " << testing::PrintToString(Entries(dir)) << "\n"
                              << r.out << r.err;
  EXPECT_NE(root_.Run({"getent", "group", "vorlancd"}).exitCode, 0) << "the group stays";
  EXPECT_EQ(root_.Run({"dpkg-statoverride", "--list"}).out.find("vorlancd"), std::string::npos);
}

TEST_F(DebianUpgrade, AHeadlessTillTakesTheDriversPackageAlone) {
  // Without DisplayAdmin and the stand-ins: the driver's package and its programs on their own.
  const ProgramResult r = Dpkg({"-i", debs_[0]});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_FALSE(Exists("/usr/bin/DisplayAdmin"));
  const ProgramResult version = root_.Run({"displayctl", "--version"});
  EXPECT_EQ(version.exitCode, 0) << version.err;
  EXPECT_EQ(version.out, "displayctl (VorlanCD) 1.0.1\n");
  const ProgramResult list = root_.Run({"displayctl", "display", "list"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_EQ(list.out, "INDEX  NUMBER   MODEL  KEEP  CONNECTION\n") << "the sample holds no display";
  const ProgramResult page = root_.Run({"sh", "-c", "gzip -dc /usr/share/man/man1/displayctl.1.gz | head -c 300"});
  EXPECT_NE(page.out.find(".TH DISPLAYCTL 1"), std::string::npos) << page.out;
}

}  // namespace
