// DisplayAdmin in one language: Qt's own buttons and file dialog in Russian, the system's
// error texts in the user's language, and at the smallest size of the window every caption
// whole.
#include <locale.h>
#include <stdlib.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <filesystem>

#include "admin/qt/qt_translations.h"
#include "tests/admin/qt/main_window_fixture.h"
#include "tests/support/device_holder.h"
#include "tests/support/program_run.h"
#include "tests/support/pseudo_terminal.h"

using namespace gui_testing;

namespace {

// A user of a Russian till: the application object takes its locale from the environment, as
// the program's does; set before the first test makes it.
const bool kRussianUser = [] { return setenv("LC_ALL", "ru_RU.UTF-8", 1) == 0; }();

bool RussianLocaleInstalled() {
  locale_t russian = newlocale(LC_ALL_MASK, "ru_RU.UTF-8", nullptr);
  if (russian == nullptr) return false;
  freelocale(russian);
  return true;
}

class OneLanguageTest : public WindowTest {};

TEST_F(OneLanguageTest, QtsOwnButtonsAndFileDialogSpeakRussian) {
  ASSERT_TRUE(kRussianUser);
  ASSERT_TRUE(admin::InstallQtRussianTranslations()) << "qtbase_ru.qm is missing: scripts/setup installs qt6-translations-l10n";
  QMessageBox box(QMessageBox::Question, Q("Сохранение"), Q("Сохранить изменения?"),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), Q("Отмена"));
  EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove('&'), Q("Да"));
  EXPECT_EQ(box.button(QMessageBox::No)->text().remove('&'), Q("Нет"));

  // The file dialog the firmware window opens: Qt's own, not the desktop's.
  QFileDialog dialog(nullptr, Q("Открыть"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  EXPECT_EQ(buttons->button(QDialogButtonBox::Open)->text().remove('&'), Q("Открыть"));
  EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), Q("Отмена"));
  const QString typeLabel = dialog.findChild<QLabel*>(QStringLiteral("fileTypeLabel"))->text();
  EXPECT_FALSE(typeLabel.contains(QStringLiteral("Files of type"))) << typeLabel.toStdString();
}

// A settings file that cannot be read is named with the system's reason, in the user's language.
TEST_F(OneLanguageTest, TheSystemsErrorTextIsInTheUsersLanguage) {
  if (!RussianLocaleInstalled()) GTEST_SKIP() << "the locale ru_RU.UTF-8 is not installed (scripts/setup generates it)";
  testing_support::TempDir dir;
  const std::string loop = dir.File("settings.ini");
  ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);  // a link to itself: ELOOP
  dialogs_.Button(QMessageBox::Ok);
  auto window = MakeWindow(false, loop);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text.toStdString(),
            "Не удалось прочитать файл \"" + loop + "\": Слишком много уровней символьных ссылок");
}

// A failed send is logged with the system's reason in the user's language, in the very words
// displayctl send prints for the same failure, a busy device's holder included.
TEST_F(OneLanguageTest, AFailedSendGivesTheReasonInTheWordsOfDisplayctl) {
  if (!RussianLocaleInstalled()) GTEST_SKIP() << "the locale ru_RU.UTF-8 is not installed (scripts/setup generates it)";
  testing_support::PseudoTerminal held;
  testing_support::DeviceHolder holder(held.SlavePath(), "till-holder");
  ASSERT_TRUE(holder.Holds());
  const std::string meaning = "1: порт или соединение не открылись, или отправка не удалась: ";
  struct Case {
    std::string device;
    std::string reason;
  } cases[] = {
      {"/dev/vorlan-missing", "Нет такого файла или каталога"},
      {held.SlavePath(), "Устройство или ресурс занято: его держит till-holder (" + std::to_string(holder.Pid()) + ")"},
  };
  for (const Case& c : cases) {
    WriteSettings("[VORLANCD0]\r\nfNum=5\r\nfComBaudRate=9600\r\nfComPortName=" + c.device + "\r\n");
    auto window = ShownWindow();
    QTest::mouseClick(Find<QPushButton>(window.get(), "sendTextButton"), Qt::LeftButton);
    const auto lines = LogLines(Find<QTextEdit>(window.get(), "messageLog"));
    ASSERT_EQ(lines.size(), 3u) << c.device;
    EXPECT_EQ(lines[2].text.toStdString(), c.reason);
    EXPECT_EQ(lines[2].color, QColor(255, 0, 0));
    window.reset();  // the tool's driver lets go of its displays

    const testing_support::ProgramResult sent = testing_support::RunProgram(
        testing_support::BinDir() + "/displayctl", {"send", "--settings", SettingsPath(), "5", "x"});
    EXPECT_EQ(sent.out, meaning + c.reason + "\n") << "LC_ALL=" << getenv("LC_ALL");
  }
}

// The room a button's style leaves for its caption (and icon): inside the frame of a push
// button, beside the circle or box of a radio button or check box.
int CaptionRoom(const QAbstractButton& b) {
  QStyleOptionButton option;
  option.initFrom(&b);
  option.text = b.text();
  option.icon = b.icon();
  option.iconSize = b.iconSize();
  if (qobject_cast<const QToolButton*>(&b)) return b.width();
  const QStyle::SubElement contents = qobject_cast<const QRadioButton*>(&b) ? QStyle::SE_RadioButtonContents
                                      : qobject_cast<const QCheckBox*>(&b)  ? QStyle::SE_CheckBoxContents
                                                                            : QStyle::SE_PushButtonContents;
  return b.style()->subElementRect(contents, &option, &b).width();
}

int IconWidth(const QAbstractButton& b) { return b.icon().isNull() ? 0 : b.iconSize().width() + 4; }

QString Plain(const QString& text) {
  if (!Qt::mightBeRichText(text)) return QString(text).remove('&');
  QTextDocument document;
  document.setHtml(text);
  return document.toPlainText();
}

// Every caption of the visible labels, buttons, group boxes and tabs that is wider than the
// room it has.
std::vector<std::string> CutCaptions(const QWidget& window) {
  std::vector<std::string> cut;
  const auto check = [&cut](const QWidget& w, const QString& text, int needed, int room) {
    if (!text.isEmpty() && w.isVisible() && needed > room)
      cut.push_back(w.objectName().toStdString() + " \"" + text.toStdString() + "\" needs " + std::to_string(needed) +
                    " px, has " + std::to_string(room));
  };
  for (const QLabel* l : window.findChildren<QLabel*>()) {
    if (l->wordWrap() || l->text().isEmpty()) continue;
    const QString text = Plain(l->text());
    int widest = 0;
    for (const QString& line : text.split('\n')) widest = std::max(widest, l->fontMetrics().horizontalAdvance(line));
    check(*l, text, widest, l->contentsRect().width() - 2 * l->margin() - std::max(l->indent(), 0));
  }
  for (const QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
    const QString text = Plain(b->text());
    check(*b, text, b->fontMetrics().horizontalAdvance(text) + IconWidth(*b), CaptionRoom(*b));
  }
  for (const QGroupBox* g : window.findChildren<QGroupBox*>())
    check(*g, g->title(), g->fontMetrics().horizontalAdvance(Plain(g->title())), g->width());
  for (const QTabBar* t : window.findChildren<QTabBar*>())
    for (int i = 0; i < t->count(); ++i)
      check(*t, t->tabText(i), t->fontMetrics().horizontalAdvance(Plain(t->tabText(i))), t->tabRect(i).width());
  return cut;
}

// At 800 × 600 nothing is squeezed and no caption is cut, on either page of the window and
// with no display to show (the red hint instead of the pages); the window goes no smaller.
TEST_F(OneLanguageTest, AtTheSmallestSizeNoCaptionIsCut) {
  for (const char* settings : {"[VORLANCD0]\r\nfNum=1\r\nfComBaudRate=9600\r\nfComPortName=/dev/ttyVORLAN0\r\n",
                               "[GLOBALP]\r\nSONTOP=0\r\n"}) {
    SCOPED_TRACE(settings);
    WriteSettings(settings);
    auto window = MakeWindow();
    window->resize(800, 600);
    window->show();
    QApplication::processEvents();
    EXPECT_EQ(window->minimumSize(), QSize(800, 600));
    ASSERT_EQ(window->size(), QSize(800, 600));
    // The layout must fit into the window's own minimum, or Qt squeezes controls below
    // their smallest size (a text box under the log, buttons on top of each other).
    const QSize needed = window->layout()->totalMinimumSize();
    EXPECT_LE(needed.width(), 800);
    EXPECT_LE(needed.height(), 600);
    auto* pages = Find<QTabWidget>(window.get(), "pages");
    for (int page = 0; page < pages->count(); ++page) {
      pages->setCurrentIndex(page);
      QApplication::processEvents();
      std::string list;
      for (const std::string& c : CutCaptions(*window)) list += "\n  " + c;
      EXPECT_EQ(list, "") << "page " << page;
    }
  }
}

}  // namespace
