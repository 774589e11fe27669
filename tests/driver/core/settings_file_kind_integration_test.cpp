// settings.ini beside the driver that is no ordinary file: a FIFO, a link to an endless
// device, a directory, a file far larger than any settings file. vr1 answers at once and
// the driver reads such a file as a missing one (no displays); the host lives on.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "tests/support/driver_module.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/unusual_files.h"

using testing_support::DriverModule;
using testing_support::PseudoTerminal;

namespace {

// Runs vr1 and then gw1(1) in a child that an alarm ends; the answer of gw1, or -1 when
// vr1 blocked or the child died.
int Gw1AfterVr1Within(DriverModule& module, unsigned seconds) {
  const auto vr1 = reinterpret_cast<DriverModule::Vr1>(module.Symbol("vr1"));
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(seconds);
    if (vr1() != 0) _exit(100);
    _exit(module.gw1(1, "Hello"));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(SettingsFileKind, AnythingButASmallRegularFileReadsAsNoDisplays) {
  PseudoTerminal display;
  const std::string section = "[VORLANCD0]\r\nfNum=1\r\nfComBaudRate=9600\r\nfComPortName=" + display.SlavePath() + "\r\n";
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
    int gw1;
  } cases[] = {
      {"RegularFile", [&](const std::string& path) { testing_support::WriteFile(path, section); }, 0},
      {"Fifo", testing_support::MakeFifo, 8},
      {"LinkToDevZero", testing_support::MakeLinkToDevZero, 8},
      {"Directory", [](const std::string& path) { std::filesystem::create_directory(path); }, 8},
      // 16 MB of short lines after a valid section: over the limit, so not read at all.
      {"SixteenMegabytes",
       [&](const std::string& path) {
         std::string text = section;
         while (text.size() < 16 * 1024 * 1024) text += "a=1\r\n";
         testing_support::WriteFile(path, text);
       },
       8},
  };
  for (const Case& c : cases) {
    DriverModule module;
    c.make(module.Directory() + "/settings.ini");
    EXPECT_EQ(Gw1AfterVr1Within(module, 10), c.gw1) << c.name;
    display.Drain(0);
  }
}
