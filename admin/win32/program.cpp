#include "admin/win32/program.h"

#include <windows.h>
#include <commctrl.h>

#include "admin/core/display_list.h"
#include "admin/core/technician_files.h"
#include "admin/win32/main_window.h"
#include "admin/win32/message_loop.h"
#include "admin/win32/win32_message_boxes.h"
#include "formats/settings_ini.h"
#include "platform/instance.h"
#include "platform/settings_location.h"

namespace admin::win32 {

bool LoadWindowClasses() {
  INITCOMMONCONTROLSEX classes{};
  classes.dwSize = sizeof classes;
  classes.dwICC = ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES |
                  ICC_TAB_CLASSES | ICC_PROGRESS_CLASS;
  const bool controls = InitCommonControlsEx(&classes) != FALSE;
  // The message log: the rich edit of msftedit, else the one of riched20.
  const bool richEdit = LoadLibraryW(L"msftedit.dll") != nullptr || LoadLibraryW(L"riched20.dll") != nullptr;
  return controls && richEdit;
}

int RunProgram(const ProgramOptions& options) {
  platform::InstanceLock instance;
  std::string error;
  switch (instance.Acquire(kInstanceName, error)) {
    case platform::InstanceLock::Outcome::Acquired:
      break;
    case platform::InstanceLock::Outcome::HeldElsewhere:
      ShowErrorBox(nullptr, kAlreadyRunning);
      return 0;
    case platform::InstanceLock::Outcome::Failed:
      ShowErrorBox(nullptr, error);
      return 1;
  }
  LoadWindowClasses();
  // On a till the package set up, the first start makes the technician's files.
  MakeMissingTechnicianFiles(InstalledTechnicianFilePlaces());

  MainWindowOptions setup;
  setup.settingsPath = options.settingsPath.empty() ? platform::TechnicianFileBeside(settings_ini::kFileName) : options.settingsPath;
  setup.driver = options.driver;
  MainWindow window(setup);
  if (!window.StartsHidden()) {
    window.ShowAndActivate();
    if (window.EndRequested()) return 0;
  }
  if (options.afterStart) options.afterStart(window);
  // Hidden in the tray, the program lives until the window is shown and closed.
  return RunMessageLoop();
}

}  // namespace admin::win32
