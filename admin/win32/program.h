#pragma once
// The program body of DisplayAdmin.exe: one instance per logon (the named event), the
// common controls and the rich edit, the main window, the message loop.
#include <functional>
#include <string>

#include "admin/core/driver_api.h"
#include "admin/core/program_instance.h"

namespace admin::win32 {

class MainWindow;

struct ProgramOptions {
  std::string settingsPath;  // settings.ini beside the program unless given
  DriverApi driver;
  // Runs once the window has been created and, unless it starts in the tray, shown
  // (a benchmark measures the start-up with it).
  std::function<void(MainWindow&)> afterStart;
};

// Loads the common controls and the rich edit control the windows use.
bool LoadWindowClasses();

// The whole program; answers the exit status.
int RunProgram(const ProgramOptions& options);

}  // namespace admin::win32
