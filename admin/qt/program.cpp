#include "admin/qt/program.h"

#include <QApplication>
#include <QSystemTrayIcon>

#include "admin/core/window_texts.h"
#include "admin/qt/main_window.h"
#include "admin/qt/modal_dialogs.h"
#include "admin/qt/qt_translations.h"
#include "formats/settings_ini.h"
#include "platform/instance.h"
#include "platform/settings_location.h"

namespace admin {

int RunMainWindow(const ProgramOptions& options) {
  platform::InstanceLock instance;
  std::string error;
  switch (instance.Acquire(kInstanceName, error)) {
    case platform::InstanceLock::Outcome::Acquired:
      break;
    case platform::InstanceLock::Outcome::HeldElsewhere:
      ShowErrorBox(nullptr, QString::fromUtf8(kAlreadyRunning));
      return 0;
    case platform::InstanceLock::Outcome::Failed:
      ShowErrorBox(nullptr, QString::fromStdString(error));
      return 1;
  }

  MainWindowOptions setup;
  setup.settingsPath = options.settingsPath.empty() ? platform::TechnicianFileBeside(settings_ini::kFileName) : options.settingsPath;
  setup.driver = options.driver;
  setup.trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
  MainWindow window(setup);
  if (!window.StartsHidden()) {
    window.showMaximized();
    if (window.EndRequested()) return 0;
  }
  if (options.afterStart) options.afterStart(window);
  // Hidden in the tray, the program lives until the window is shown and closed.
  QApplication::setQuitOnLastWindowClosed(true);
  return QApplication::exec();
}

int RunProgram(int& argc, char** argv, ProgramOptions options) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(kProgramName));
  // Without them the program still works, with Qt's own buttons in English.
  InstallQtRussianTranslations();
  return RunMainWindow(options);
}

}  // namespace admin
