#pragma once
// What the window tests share: the application on the offscreen platform, a script that
// answers the modal dialogs, widgets found by their object names, and a main window over a
// settings file and a private copy of the driver in one directory (as the tool and the
// driver are installed together).
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QMessageBox>
#include <QTextBlock>
#include <QTextEdit>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "admin/qt/main_window.h"
#include "admin/qt/modal_dialogs.h"
#include "admin/qt/port_combo_box.h"
#include "tests/admin/core/counted_driver.h"
#include "tests/support/driver_module.h"
#include "tests/support/scoped_runtime_dir.h"
#include "tests/support/temp_dir.h"

// fontconfig keeps a cache it never frees; that is not ours to find in a leak check.
// (Defined here, in the one header every window test includes once.)
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

namespace gui_testing {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "DisplayAdmin";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    auto* a = new QApplication(argc, argv);
    QApplication::setApplicationName("DisplayAdmin");
    return a;
  }();
  return *app;
}

// The widget of that object name inside `root`; a missing one ends the test.
template <typename W>
W* Find(const QObject* root, const char* name) {
  W* widget = root->findChild<W*>(QString::fromLatin1(name));
  if (widget == nullptr) throw std::runtime_error(std::string("no widget named ") + name);
  return widget;
}

// One dialog that came up, as the user saw it.
struct ShownDialog {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QString objectName;
};

// Answers dialogs in the order they come; an unexpected one fails the test and is cancelled.
class DialogScript {
 public:
  using Answer = std::function<int(QDialog&)>;
  DialogScript() {
    previous_ = admin::SetModalRunner([this](QDialog& d) { return Run(d); });
  }
  ~DialogScript() { admin::SetModalRunner(previous_); }

  void Button(QMessageBox::StandardButton button) {
    answers_.push_back([button](QDialog&) { return static_cast<int>(button); });
  }
  void Then(Answer answer) { answers_.push_back(std::move(answer)); }
  size_t Pending() const { return answers_.size(); }

  std::vector<ShownDialog> shown;

 private:
  int Run(QDialog& dialog) {
    ShownDialog s;
    s.title = dialog.windowTitle();
    s.objectName = dialog.objectName();
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
      s.text = box->text();
      s.icon = box->icon();
      s.buttons = box->standardButtons();
    }
    shown.push_back(s);
    if (answers_.empty()) {
      ADD_FAILURE() << "unexpected dialog: " << s.title.toStdString() << ": " << s.text.toStdString();
      return qobject_cast<QMessageBox*>(&dialog) ? int(QMessageBox::Cancel) : int(QDialog::Rejected);
    }
    Answer next = std::move(answers_.front());
    answers_.pop_front();
    return next(dialog);
  }

  std::deque<Answer> answers_;
  admin::ModalRunner previous_;
};

using admin_testing::Vr1Counter;

// A paragraph of the message log with its colour.
struct LogLine {
  QString text;
  QColor color;
};

inline std::vector<LogLine> LogLines(const QTextEdit* log) {
  std::vector<LogLine> lines;
  if (log->document()->isEmpty()) return lines;
  for (QTextBlock b = log->document()->begin(); b.isValid(); b = b.next()) {
    QColor color;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      color = it.fragment().charFormat().foreground().color();
      break;
    }
    lines.push_back({b.text(), color});
  }
  return lines;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    Vr1Counter::Reset(driver_);
  }
  void TearDown() override { Vr1Counter::real = nullptr; }

  std::string SettingsPath() const { return driver_.Directory() + "/settings.ini"; }
  void WriteSettings(const std::string& bytes) const { testing_support::WriteFile(SettingsPath(), bytes); }
  std::string ReadSettings() const { return testing_support::ReadFile(SettingsPath()); }

  admin::DriverApi Driver() const { return admin_testing::CountedDriverApi(driver_); }

  std::unique_ptr<admin::MainWindow> MakeWindow(bool trayAvailable = false, std::string settingsPath = "") {
    admin::MainWindowOptions options;
    options.settingsPath = settingsPath.empty() ? SettingsPath() : settingsPath;
    options.driver = Driver();
    options.trayAvailable = trayAvailable;
    return std::make_unique<admin::MainWindow>(options);
  }

  std::unique_ptr<admin::MainWindow> ShownWindow() {
    auto window = MakeWindow();
    window->show();
    QApplication::processEvents();
    return window;
  }

  testing_support::ScopedRuntimeDir runtime_;
  testing_support::DriverModule driver_;
  DialogScript dialogs_;
};

inline QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace gui_testing
