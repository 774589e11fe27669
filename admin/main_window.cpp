// TFMain's life: creation, showing, the tray icon, the update message, closing.
#include "admin/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include "admin/dialogs.h"
#include "admin/locale_texts.h"
#include "admin/startup_password.h"
#include "admin/tool_icons.h"
#include "admin/update_message.h"
#include "admin/upass.h"
#include "platform/ansi.h"

namespace admin {

QColor LogColorValue(LogColor color) {
  switch (color) {
    case LogColor::Grey: return QColor(128, 128, 128);
    case LogColor::Green: return QColor(0, 128, 0);
    case LogColor::Red: return QColor(255, 0, 0);
  }
  return Qt::black;
}

TFMain::TFMain(const MainWindowSetup& setup) : setup_(setup), settings_(setup.settingsPath) {
  setObjectName("FMain");
  setWindowTitle(QString::fromUtf8(kCaptionMainF));
  CreateWidgets();
  ConnectHandlers();

  // FormCreate.
  captionMainF_ = windowTitle();
  std::string error;
  if (settings_.Reload(error)) mPass = ReadStoredPassword(settings_.Content());
  pass_ = std::make_unique<TFPass>();
  CreateTrayIcon();
  RichEdit1->clear();
  LoadSettings();
  OpenUpdateMessage();
}

TFMain::~TFMain() {
  // FormDestroy: the tray icon goes with the window; the watch ends before its socket closes.
  if (trayIcon_) trayIcon_->hide();
  delete updateNotifier_;
}

void TFMain::CreateTrayIcon() {
  trayIcon_ = std::make_unique<QSystemTrayIcon>(ApplicationIcon());
  trayIcon_->setToolTip(QStringLiteral("ScalesTrelmont"));
  QObject::connect(trayIcon_.get(), &QSystemTrayIcon::activated, this,
                   [this](QSystemTrayIcon::ActivationReason reason) { TrayIconMessage(reason); });
  if (setup_.trayAvailable) trayIcon_->show();
}

void TFMain::TrayIconMessage(QSystemTrayIcon::ActivationReason reason) {
  // Trigger is the left button; every other press of the icon is ignored.
  if (reason != QSystemTrayIcon::Trigger) return;
  if (!isVisible()) showMaximized();
  raise();
  activateWindow();
}

void TFMain::OpenUpdateMessage() {
  std::string error;
  if (!updateMessage_.Open(kUpdateMessageName, error)) {
    // The tool works without it; only the values posted by other programs are not shown.
    qWarning("update message not available: %s", error.c_str());
    return;
  }
  updateNotifier_ = new QSocketNotifier(updateMessage_.Descriptor(), QSocketNotifier::Read, this);
  QObject::connect(updateNotifier_, &QSocketNotifier::activated, this, [this] { AppMessage(); });
}

void TFMain::AppMessage() {
  for (const platform::NotifyMessage& m : updateMessage_.ReadPending()) {
    const std::string stamp = TimeStampText(QDateTime::currentDateTime()).toStdString();
    AddText(QString::fromStdString(WeightPriceLine(stamp, m.wParam, m.lParam)), LogColor::Green);
  }
}

void TFMain::setVisible(bool visible) {
  // FormShow belongs to hidden -> shown only: a window restored from minimised is still
  // visible and must not reload the records over unsaved edits.
  const bool showing = visible && !isVisible();
  QMainWindow::setVisible(visible);
  if (showing) FormShow();
}

void TFMain::FormShow() {
  RichEdit1->clear();
  if (ifFirstPass && mPass.IsSet()) {
    const bool passed = StartupPasswordCheck(
        mPass,
        [this]() -> std::optional<std::string> {
          pass_->SetPrompt(QString::fromUtf8(kEnterPasswordPrompt));
          pass_->Clear();
          if (RunModal(*pass_) != QDialog::Accepted) return std::nullopt;
          QString entered = pass_->TakeText();
          std::string utf8 = entered.toStdString();
          entered.fill(QChar(u'\0'));
          return utf8;
        },
        [this](const std::string& entered) {
          // A legacy value is kept in the hash form from now on; when that fails the old
          // value stays and the program goes on.
          if (mPass.kind != PasswordKind::Legacy) return;
          std::string error;
          if (!RewriteLegacyPassword(settings_, entered, mPass, error))
            qWarning("the password could not be rewritten in %s: %s", settings_.Path().c_str(), error.c_str());
        });
    if (!passed) {
      // Nothing loaded, nothing written: the program ends.
      endRequested_ = true;
      QMainWindow::setVisible(false);
      QCoreApplication::exit(0);
      return;
    }
    ifFirstPass = false;
  }
  LoadSettings();
  PageControl1->setCurrentIndex(0);
}

void TFMain::ShowVersion() {
  char buffer[101] = {};
  if (setup_.driver.GetVersionScalesDLL) setup_.driver.GetVersionScalesDLL(buffer, 100);
  buffer[100] = '\0';
  const QString version = QString::fromStdString(platform::ansi::ToUtf8(buffer));
  StatusPanels[0]->setText(QStringLiteral("Версия драйвера: ") + version);
  setWindowTitle(captionMainF_ + QLatin1Char(' ') + StatusPanels[0]->text());
}

void TFMain::AddText(const QString& str, LogColor color) {
  QScrollBar* bar = RichEdit1->verticalScrollBar();
  bar->setValue(bar->maximum());
  QTextCursor cursor(RichEdit1->document());
  cursor.movePosition(QTextCursor::End);
  QTextCharFormat format;
  format.setForeground(LogColorValue(color));
  QString text = str;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const QStringList lines = text.split(QLatin1Char('\n'));
  // Every entry is a paragraph of its own; its line breaks start further ones in its colour.
  const bool first = RichEdit1->document()->isEmpty();
  for (int i = 0; i < lines.size(); ++i) {
    if (!first || i > 0) cursor.insertBlock();
    cursor.insertText(lines[i], format);
  }
  bar->setValue(bar->maximum());
}

void TFMain::closeEvent(QCloseEvent* event) {
  if (!list_.Unsaved()) {
    event->accept();
    return;
  }
  switch (AskYesNoCancel(this, QString::fromUtf8(kSaveQuestion))) {
    case QMessageBox::Yes:
      // A failed save keeps the window open, so that the edits are not lost.
      if (ButtonApplyClick()) event->accept();
      else event->ignore();
      return;
    case QMessageBox::No:
      event->accept();
      return;
    default:
      event->ignore();
      return;
  }
}

}  // namespace admin
