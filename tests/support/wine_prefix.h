#pragma once
// A throwaway Wine prefix for running the Windows build under test: headless, quiet,
// with the Russian ANSI code page (1251) from a private locale, and COM ports that are
// links to pseudo-terminals.
#include <string>

namespace testing_support {

// Where the Windows build put its programs (set by the build, or VORLAN_WIN32_BIN).
std::string Win32BinDir();
// True when the Windows part may be skipped (VORLAN_SKIP_WINDOWS=1); CI never sets it.
bool WindowsPartSkipped();

class WinePrefix {
 public:
  WinePrefix();
  ~WinePrefix();
  WinePrefix(const WinePrefix&) = delete;
  WinePrefix& operator=(const WinePrefix&) = delete;

  bool Ok() const { return ok_; }
  const std::string& Path() const { return prefix_; }
  // Makes COMn of the prefix a link to `device` (a pseudo-terminal's slave end).
  void LinkComPort(int n, const std::string& device);
  // Runs `wine <command>` with the prefix's environment; output (stdout and stderr) in `output`.
  int Run(const std::string& command, std::string& output) const;
  // The same, with `input` on the program's standard input.
  int Run(const std::string& command, const std::string& input, std::string& output) const;
  // The environment assignments every Wine command gets.
  std::string Environment() const;
  // Stops the prefix's wineserver and waits for it (before pseudo-terminals close).
  void StopServer() const;

 private:
  std::string root_;
  std::string prefix_;
  std::string locales_;
  bool ok_ = false;
};

}  // namespace testing_support
