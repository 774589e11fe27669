// TFMain's connection tests and message log.
#include <QDateTime>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "admin/qt/locale_clock.h"
#include "admin/qt/main_window.h"

namespace admin {

void TFMain::SendTestText(const QString& text) {
  // The driver must send with what the window shows, so unsaved edits are saved first.
  if (list_.Unsaved() && !ButtonApplyClick()) return;
  const int row = SelectedRow();
  if (row < 0) return;
  const TVesInfo& r = list_.Record(row);
  const int32_t res = admin::SendTestText(setup_.driver, r.fNum, text.toStdString());
  const std::string stamp = TimeStampText(QDateTime::currentDateTime()).toStdString();
  for (const LogEntry& e : SendOutcomeEntries(stamp, res, r.fNum, r.fIsComPort != 0))
    AddText(QString::fromStdString(e.text), e.color);
}

void TFMain::Button5Click() { SendTestText(QString::fromStdString(JoinLinesForSend(Memo1->toPlainText().toStdString()))); }

void TFMain::Button3Click() {
  const QDateTime now = QDateTime::currentDateTime();
  SendTestText(QString::fromStdString(
      CurrentTimeText(LongTimeText(now.time()).toStdString(), ShortDateText(now.date()).toStdString())));
}

void TFMain::Button7Click() {
  RichEdit1->clear();
  const LogEntry hint = HintEntry(TimeStampText(QDateTime::currentDateTime()).toStdString());
  AddText(QString::fromStdString(hint.text), hint.color);
}

void TFMain::Label5Click() { RichEdit1->clear(); }

}  // namespace admin
