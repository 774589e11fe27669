#pragma once
// A root to install packages into without touching the machine's own system: the machine's
// root directory seen through an overlay whose upper layer is a tmpfs, in a mount namespace
// of the test's own (the test process enters it; mounts are seen by nothing else). Programs
// run chrooted into it see the machine's programs and dpkg's database as they are, and every
// write lands in the tmpfs, which goes when the object does. /dev (with the terminals) and
// /proc are the machine's. Needs root; Usable() says why not otherwise.
//
// Nothing here ever removes a tree: the mounts are detached, then the empty directory of the
// tmpfs removed, so no removal can reach through the overlay or /dev into the real system.
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/accounts_lock.h"
#include "tests/support/program_run.h"

namespace testing_support {

class ThrowawayRoot {
 public:
  ThrowawayRoot() {
    if (geteuid() != 0) {
      why_ = "a throwaway root needs root";
      return;
    }
    if (unshare(CLONE_NEWNS) != 0) { Fail("unshare"); return; }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) { Fail("making / private"); return; }
    char pattern[] = "/tmp/vorlan-root-XXXXXX";
    if (mkdtemp(pattern) == nullptr) { Fail("mkdtemp"); return; }
    base_ = pattern;
    if (mount("tmpfs", base_.c_str(), "tmpfs", 0, "mode=0755") != 0) { Fail("the tmpfs"); return; }
    mounted_ = true;
    for (const char* dir : {"/upper", "/work", "/root"})
      if (mkdir((base_ + dir).c_str(), 0755) != 0) { Fail("mkdir"); return; }
    const std::string options = "lowerdir=/,upperdir=" + base_ + "/upper,workdir=" + base_ + "/work";
    const std::string root = base_ + "/root";
    if (mount("overlay", root.c_str(), "overlay", 0, options.c_str()) != 0) { Fail("the overlay"); return; }
    if (mount("/dev", (root + "/dev").c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) { Fail("/dev"); return; }
    if (mount("proc", (root + "/proc").c_str(), "proc", 0, nullptr) != 0) { Fail("/proc"); return; }
    usable_ = true;
  }
  ~ThrowawayRoot() {
    // Detaching the tmpfs detaches everything below it; the directory is then empty.
    if (mounted_ && umount2(base_.c_str(), MNT_DETACH) == 0) rmdir(base_.c_str());
  }
  ThrowawayRoot(const ThrowawayRoot&) = delete;
  ThrowawayRoot& operator=(const ThrowawayRoot&) = delete;

  bool Usable() const { return usable_; }
  const std::string& WhyNot() const { return why_; }
  // The root as the test sees it, and what was written into it since it was made.
  std::string Root() const {
    // Never a path of the real system for a root that is not there.
    if (!usable_) abort();
    return base_ + "/root";
  }
  std::string Written() const { return base_ + "/upper"; }
  // `path` of the root ("/etc/group") as the test sees it.
  std::string Path(const std::string& path) const { return Root() + path; }

  // Runs `args` chrooted into the root, in the environment of the test; never while a test
  // changes the machine's own users (AccountsLock), whose lock files the root sees.
  ProgramResult Run(const std::vector<std::string>& args, const std::string& input = "") const {
    const AccountsLock turn(AccountsLock::Use::ThrowawayRoot);
    std::vector<std::string> all{Root()};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram("/usr/sbin/chroot", all, input);
  }

 private:
  void Fail(const char* what) { why_ = std::string(what) + ": " + std::strerror(errno); }

  std::string base_;
  std::string why_;
  bool mounted_ = false;
  bool usable_ = false;
};

}  // namespace testing_support
