#include "tests/support/wine_prefix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "tests/support/temp_dir.h"

namespace testing_support {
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

namespace {
// The system's programs and libraries in a prefix are only ever read: a test's copy shares
// them with the template through hard links (a 64-bit prefix holds over a gigabyte of them),
// and gets its own copy of everything else (the registry, the .ini files, the user's folders).
bool OnlyRead(const std::filesystem::path& file) {
  static const char* const kExtensions[] = {".dll", ".exe", ".drv", ".sys", ".ocx", ".cpl", ".acm", ".ax",
                                            ".tlb", ".nls", ".ds",  ".ttf", ".fon", ".com", ".msstyles"};
  std::string ext = file.extension().string();
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* e : kExtensions)
    if (ext == e) return true;
  return false;
}

bool CopyPrefix(const std::filesystem::path& from, const std::filesystem::path& to) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec) return false;
  for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path target = to / it->path().lexically_relative(from);
    const fs::file_status status = it->symlink_status(ec);
    if (ec) return false;
    if (fs::is_symlink(status)) {
      fs::copy_symlink(it->path(), target, ec);
    } else if (fs::is_directory(status)) {
      fs::create_directory(target, ec);
    } else if (OnlyRead(it->path())) {
      fs::create_hard_link(it->path(), target, ec);
    } else {
      fs::copy_file(it->path(), target, ec);
    }
    if (ec) return false;
  }
  return !ec;
}
}  // namespace

const char* ArchName(WindowsArch arch) { return arch == WindowsArch::X64 ? "x64" : "x86"; }

std::string ArchParamName(const ::testing::TestParamInfo<WindowsArch>& info) { return ArchName(info.param); }
void PrintTo(WindowsArch arch, std::ostream* os) { *os << ArchName(arch); }

std::string WindowsBinDir(WindowsArch arch) {
  const bool x64 = arch == WindowsArch::X64;
  if (const char* dir = std::getenv(x64 ? "VORLAN_WIN64_BIN" : "VORLAN_WIN32_BIN")) return dir;
  return x64 ? VORLAN_WIN64_BIN_DEFAULT : VORLAN_WIN32_BIN_DEFAULT;
}

std::string Win32BinDir() { return WindowsBinDir(WindowsArch::X86); }

bool WindowsPartSkipped() {
  const char* skip = std::getenv("VORLAN_SKIP_WINDOWS");
  return skip && std::string(skip) == "1";
}

WinePrefix::WinePrefix(WindowsArch arch) : arch_(arch) {
  // Making a prefix takes many seconds; it is made once per build tree and bitness, under a
  // lock, and every test works on a copy of its own inside the build tree. A template made
  // by another version of Wine is made again (Wine would update the copies in place).
  const std::string base = ExecutableDir() + (arch == WindowsArch::X64 ? "/wine-template-x64" : "/wine-template");
  locales_ = base + "/locale";
  std::string stamp;
  if (Shell("wine --version", stamp) != 0) return;
  int lock = open((base + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  if (lock < 0) return;
  flock(lock, LOCK_EX);
  bool ready = ReadFile(base + "/ready") == stamp || MakeTemplate(base, stamp);
  flock(lock, LOCK_UN);
  close(lock);
  if (!ready) return;
  root_ = ExecutableDir() + "/wine-" + ArchName(arch) + "-" + std::to_string(getpid());
  prefix_ = root_ + "/prefix";
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
  ok_ = CopyPrefix(base + "/prefix", prefix_) && StartServer();
}

bool WinePrefix::StartServer() const {
  // A server that stays up, and the prefix's own processes started once with their output
  // going nowhere: a server or service started by a test's command would inherit that
  // command's output pipe, which a test reads to its end.
  std::string out;
  return Shell(Environment() + " wineserver -p30 >/dev/null 2>&1 && " + Environment() +
                   " wine cmd /c exit >/dev/null 2>&1 </dev/null",
               out) == 0;
}

bool WinePrefix::MakeTemplate(const std::string& base, const std::string& stamp) {
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
  std::filesystem::create_directories(locales_);
  prefix_ = base + "/prefix";
  std::string out;
  bool made = Shell("localedef -i ru_RU -f UTF-8 " + locales_ + "/ru_RU.UTF-8", out) <= 1 &&  // 1: warnings only
              Shell(Environment() + " wineboot -i", out) == 0;
  StopServer();
  prefix_.clear();
  if (made) WriteFile(base + "/ready", stamp);
  return made;
}

WinePrefix::~WinePrefix() {
  if (root_.empty()) return;
  StopServer();
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

bool WinePrefix::UseDisplay(const std::string& display, bool managed) {
  namespace fs = std::filesystem;
  StopServer();
  display_ = display;
  std::error_code ec;
  const fs::path fonts = fs::path(prefix_) / "drive_c/windows/Fonts";
  fs::create_directories(fonts, ec);
  for (const auto& font : fs::directory_iterator("/usr/share/wine/fonts", ec)) {
    if (font.path().extension() != ".ttf") continue;
    fs::create_symlink(font.path(), fonts / font.path().filename(), ec);
  }
  std::string out;
  ok_ = StartServer() &&
        Run(std::string("reg add 'HKCU\\Software\\Wine\\X11 Driver' /v Managed /d ") + (managed ? "Y" : "N") + " /f",
            out) == 0;
  return ok_;
}

std::string WinePrefix::Environment() const {
  const std::string display = display_.empty() ? "" : " DISPLAY=" + display_;
  return "env -u LC_ALL -u LANGUAGE -u DISPLAY -u WAYLAND_DISPLAY" + display + " WINEPREFIX=" + prefix_ +
         " LOCPATH=" + locales_ + " LANG=ru_RU.UTF-8 LC_CTYPE=ru_RU.UTF-8 LC_MESSAGES=" + messages_ +
         " WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' WINEARCH=" +
         (arch_ == WindowsArch::X64 ? "win64" : "win32");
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

bool WinePrefix::ServerInThisNamespace(std::string& error) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path own = fs::read_symlink("/proc/self/ns/net", ec);
  if (ec || own == fs::read_symlink("/proc/1/ns/net", ec)) {
    error = "this process runs in the machine's own network namespace";
    return false;
  }
  // The server of the prefix is the wineserver process whose environment names it.
  const std::string prefixVariable = "WINEPREFIX=" + prefix_;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string program = fs::read_symlink(entry.path() / "exe", ec).filename().string();
    if (ec || program.rfind("wineserver", 0) != 0) continue;
    const std::string environment = ReadFile(entry.path().string() + "/environ");
    bool servesThePrefix = false;
    for (size_t start = 0; start < environment.size();) {
      const size_t end = std::min(environment.find('\0', start), environment.size());
      servesThePrefix = servesThePrefix || environment.compare(start, end - start, prefixVariable) == 0;
      start = end + 1;
    }
    if (!servesThePrefix) continue;
    if (fs::read_symlink(entry.path() / "ns/net", ec) == own && !ec) return true;
    error = "the prefix's wineserver (pid " + pid + ") runs in another network namespace";
    return false;
  }
  error = "no wineserver serves the prefix";
  return false;
}

void WinePrefix::StopServer() const {
  if (prefix_.empty()) return;
  std::string out;
  Shell(Environment() + " wineserver -k; " + Environment() + " wineserver -w", out);
}

}  // namespace testing_support
