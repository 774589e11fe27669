#pragma once
// A throwaway Wine prefix for running the Windows build under test: headless, quiet,
// with the Russian ANSI code page (1251) and interface language from a private locale,
// and COM ports that are links to pseudo-terminals. A 32-bit prefix is a 32-bit Windows;
// a 64-bit prefix is a 64-bit Windows that runs the programs of both builds, each in its
// own registry view.
#include <string>

#include <gtest/gtest.h>

namespace testing_support {

enum class WindowsArch { X86, X64 };

// "x86" or "x64", as the folders of the Windows zip are named.
const char* ArchName(WindowsArch arch);
// Names the instances of a test run for both bitnesses: INSTANTIATE_TEST_SUITE_P(Windows,
// Suite, ::testing::Values(WindowsArch::X86, WindowsArch::X64), ArchParamName).
std::string ArchParamName(const ::testing::TestParamInfo<WindowsArch>& info);
void PrintTo(WindowsArch arch, std::ostream* os);
// Where the Windows build of that bitness put its programs (set by the build, or
// VORLAN_WIN32_BIN / VORLAN_WIN64_BIN).
std::string WindowsBinDir(WindowsArch arch);
std::string Win32BinDir();
// True when the Windows part may be skipped (VORLAN_SKIP_WINDOWS=1); CI never sets it.
bool WindowsPartSkipped();

// Runs `command` with sh; its exit status, stdout and stderr in `output`.
int Shell(const std::string& command, std::string& output);

class WinePrefix {
 public:
  explicit WinePrefix(WindowsArch arch = WindowsArch::X86);
  ~WinePrefix();
  WinePrefix(const WinePrefix&) = delete;
  WinePrefix& operator=(const WinePrefix&) = delete;

  bool Ok() const { return ok_; }
  WindowsArch Arch() const { return arch_; }
  const std::string& Path() const { return prefix_; }
  // Makes COMn of the prefix a link to `device` (a pseudo-terminal's slave end).
  void LinkComPort(int n, const std::string& device);
  // Runs `wine <command>` with the prefix's environment; output (stdout and stderr) in `output`.
  int Run(const std::string& command, std::string& output) const;
  // The same, with `input` on the program's standard input.
  int Run(const std::string& command, const std::string& input, std::string& output) const;
  // The environment assignments every Wine command gets.
  std::string Environment() const;
  // The user interface language of the prefix's programs from now on, as a locale name
  // (Wine takes it from LC_MESSAGES): Russian, "ru_RU.UTF-8", as on a shop's till, unless a
  // test that reads our English texts asks for "en_US.UTF-8".
  void UseInterfaceLanguage(const std::string& locale) { messages_ = locale; }
  // Windows get drawn: the prefix's programs use the X display `display` (a virtual screen the
  // test started), the prefix's own processes are started again with it, Wine places the
  // windows itself unless `managed` (a window manager runs on the screen and places them) and
  // Wine's own fonts (Tahoma among them) are in the prefix's font folder. False when the
  // server could not be started again.
  bool UseDisplay(const std::string& display, bool managed = false);
  // Stops the prefix's wineserver and waits for it (before pseudo-terminals close).
  void StopServer() const;
  // Whether the prefix's wineserver runs in this process's network namespace, and that is not
  // the machine's own: Wine makes its programs' sockets inside the server, so a program that
  // broadcasts must only run with a server in a namespace the test made. False with the
  // reason otherwise (also when no server serves the prefix).
  bool ServerInThisNamespace(std::string& error) const;

 private:
  bool MakeTemplate(const std::string& base, const std::string& stamp);
  bool StartServer() const;

  WindowsArch arch_;
  std::string root_;
  std::string prefix_;
  std::string locales_;
  std::string display_;
  std::string messages_ = "ru_RU.UTF-8";
  bool ok_ = false;
};

}  // namespace testing_support
