#include "tests/support/wine_prefix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/support/temp_dir.h"

namespace testing_support {
namespace {
int Shell(const std::string& command, std::string& output) {
  output.clear();
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

std::string Win32BinDir() {
  if (const char* dir = std::getenv("VORLAN_WIN32_BIN")) return dir;
#ifdef VORLAN_WIN32_BIN_DEFAULT
  return VORLAN_WIN32_BIN_DEFAULT;
#else
  return BinDir() + "/../../build-win32/bin";
#endif
}

bool WindowsPartSkipped() {
  const char* skip = std::getenv("VORLAN_SKIP_WINDOWS");
  return skip && std::string(skip) == "1";
}

WinePrefix::WinePrefix() {
  // Making a prefix takes many seconds; it is made once per build tree, under a lock, and
  // every test works on a copy of its own inside the build tree.
  const std::string base = ExecutableDir() + "/wine-template";
  locales_ = base + "/locale";
  std::string out;
  int lock = open((base + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  if (lock < 0) return;
  flock(lock, LOCK_EX);
  if (!std::filesystem::exists(base + "/ready")) {
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
    std::filesystem::create_directories(locales_);
    prefix_ = base + "/prefix";
    bool made = Shell("localedef -i ru_RU -f UTF-8 " + locales_ + "/ru_RU.UTF-8", out) <= 1 &&  // 1: warnings only
                Shell(Environment() + " wineboot -i", out) == 0;
    StopServer();
    if (made) WriteFile(base + "/ready", "");
  }
  flock(lock, LOCK_UN);
  close(lock);
  if (!std::filesystem::exists(base + "/ready")) return;
  root_ = ExecutableDir() + "/wine-" + std::to_string(getpid());
  prefix_ = root_ + "/prefix";
  std::filesystem::create_directories(root_);
  ok_ = Shell("cp -a '" + base + "/prefix' '" + prefix_ + "'", out) == 0;
}

WinePrefix::~WinePrefix() {
  if (root_.empty()) return;
  StopServer();
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

std::string WinePrefix::Environment() const {
  return "env -u LC_ALL -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX=" + prefix_ + " LOCPATH=" + locales_ +
         " LC_CTYPE=ru_RU.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' WINEARCH=win32";
}

void WinePrefix::LinkComPort(int n, const std::string& device) {
  std::string link = prefix_ + "/dosdevices/com" + std::to_string(n);
  std::error_code ec;
  std::filesystem::remove(link, ec);
  std::filesystem::create_symlink(device, link);
}

int WinePrefix::Run(const std::string& command, std::string& output) const {
  return Shell(Environment() + " wine " + command, output);
}

int WinePrefix::Run(const std::string& command, const std::string& input, std::string& output) const {
  const std::string file = root_ + "/stdin";
  WriteFile(file, input);
  return Shell(Environment() + " wine " + command + " < '" + file + "'", output);
}

void WinePrefix::StopServer() const {
  if (prefix_.empty()) return;
  std::string out;
  Shell(Environment() + " wineserver -k; " + Environment() + " wineserver -w", out);
}

}  // namespace testing_support
