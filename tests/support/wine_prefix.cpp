#include "tests/support/wine_prefix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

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
  if (serverPid_ > 0) {
    kill(serverPid_, SIGTERM);
    waitpid(serverPid_, nullptr, 0);
  }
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

int WinePrefix::Run(const std::string& command, std::string& output) const { return Run(command, "", output); }

int WinePrefix::Run(const std::string& command, const std::string& input, std::string& output) const {
  // Through files, not a pipe: the prefix's own processes (services.exe and the like) inherit
  // the program's output and may outlive it, which would keep a pipe from ever ending.
  const std::string in = root_ + "/stdin";
  const std::string out = root_ + "/output";
  WriteFile(in, input);
  const int status = Shell(Environment() + " wine " + command + " <'" + in + "' >'" + out + "' 2>&1", output);
  output = ReadFile(out);
  return status;
}

void WinePrefix::StopServer() const {
  if (prefix_.empty()) return;
  std::string out;
  Shell(Environment() + " wineserver -k; " + Environment() + " wineserver -w", out);
}

bool WinePrefix::StartServerInThisNamespace(std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path own = fs::read_symlink("/proc/self/ns/net", ec);
  if (ec || own == fs::read_symlink("/proc/1/ns/net", ec)) {
    error = "this process runs in the machine's own network namespace";
    return false;
  }
  if (!StartServer(error)) return false;
  const fs::path server = fs::read_symlink("/proc/" + std::to_string(serverPid_) + "/ns/net", ec);
  if (ec || server != own) {
    error = "the wineserver runs in another network namespace";
    return false;
  }
  return true;
}

bool WinePrefix::StartServer(std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const pid_t pid = fork();
  if (pid == 0) {
    // The environment of every Wine command, then the server in the foreground, kept
    // running after its last client so that each command meets the same server.
    const std::string command = "exec " + Environment() + " wineserver -f -p";
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) {
    error = "fork failed";
    return false;
  }
  serverPid_ = pid;
  // The server listens once its socket is there; a Wine program started before that would
  // start a server of its own.
  struct stat st {};
  if (stat(prefix_.c_str(), &st) != 0) {
    error = "the prefix is gone";
    return false;
  }
  char name[64];
  std::snprintf(name, sizeof name, "server-%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  const fs::path socket = fs::path("/tmp/.wine-" + std::to_string(getuid())) / name / "socket";
  for (int i = 0; i < 500 && !fs::exists(socket, ec) && waitpid(pid, nullptr, WNOHANG) == 0; ++i) usleep(10000);
  std::string out;
  if (Run("cmd /c exit 0", out) != 0) {
    error = "no Wine program ran against the server: " + out;
    return false;
  }
  if (waitpid(pid, nullptr, WNOHANG) != 0) {
    serverPid_ = -1;
    error = "another wineserver serves the prefix";
    return false;
  }
  return true;
}

}  // namespace testing_support
