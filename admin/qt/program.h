#pragma once
// The program body of DisplayAdmin: one instance per user session, the main window,
// the message loop.
#include <functional>
#include <string>

#include "admin/core/driver_api.h"
#include "admin/core/program_instance.h"

namespace admin {

class MainWindow;

struct ProgramOptions {
  std::string settingsPath;  // settings.ini beside the program unless given
  DriverApi driver;
  // Runs once the window has been created and, unless it starts in the tray, shown
  // (a benchmark measures the start-up with it).
  std::function<void(MainWindow&)> afterStart;
};

// With a QApplication in place: takes the instance lock (a second start shows
// kAlreadyRunning and ends), creates the main window, shows it unless it starts in the
// tray, and runs the message loop. Answers the exit status.
int RunMainWindow(const ProgramOptions& options);

// The whole program: the application object, then RunMainWindow.
int RunProgram(int& argc, char** argv, ProgramOptions options);

}  // namespace admin
