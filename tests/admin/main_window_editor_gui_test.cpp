// The display list editor in the real window: rows, the record editor, the save.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "admin/serial_port_list.h"
#include "tests/admin/main_window_fixture.h"
#include "tests/support/unusual_files.h"

using namespace gui_testing;

namespace {

std::string Section(int index, int num, const std::string& extra = "") {
  return "[VORLANCD" + std::to_string(index) + "]\r\nfNum=" + std::to_string(num) +
         "\r\nfComPortName=/dev/vorlan-missing\r\n" + extra;
}

QStringList RowNumbers(const admin::TFMain& w) {
  QStringList numbers;
  for (int r = 0; r < w.ListScales->rowCount(); ++r) numbers << w.ListScales->item(r, 0)->text();
  return numbers;
}

class EditorTest : public WindowTest {};

}  // namespace

TEST_F(EditorTest, MissingFileShowsTheRedHintAndTheFirstAddIsNumberOne) {
  auto w = ShownWindow();
  EXPECT_EQ(w->ListScales->rowCount(), 0);
  EXPECT_FALSE(w->PageControl1->isVisible());
  EXPECT_EQ(w->Panel5->text(), Q("Добавьте Индикатор в список слева"));
  EXPECT_EQ(w->Panel5->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_FALSE(w->Unsaved());

  QTest::mouseClick(w->ToolButton1, Qt::LeftButton);
  ASSERT_EQ(w->ListScales->rowCount(), 1);
  EXPECT_EQ(w->ListScales->item(0, 0)->text(), "1");
  EXPECT_EQ(w->ListScales->item(0, 1)->text(), Q("Индикатор"));
  EXPECT_EQ(w->SelectedRow(), 0);
  EXPECT_TRUE(w->PageControl1->isVisible());
  EXPECT_EQ(w->Panel5->text(), "");
  EXPECT_EQ(w->LabeledEditNum->text(), "1");
  EXPECT_EQ(w->ComboBoxBaudRate->currentText(), "9600");
  EXPECT_EQ(w->ComboBoxTcpPort->currentText(), "20108");
  EXPECT_EQ(w->ComboBoxComPorts->currentText(), "COM1");
  EXPECT_EQ(w->EditEthernet->text(), "192.168.0.200");
  EXPECT_TRUE(w->CheckBoxLeaveConnect->isChecked());
  EXPECT_TRUE(w->RadioComPort->isChecked());
  EXPECT_TRUE(w->RadioButton2->isChecked());
  EXPECT_EQ(w->ComboBoxVesType->currentIndex(), 0);
  EXPECT_TRUE(w->Unsaved());
  // Filling the controls from the new record is no edit of it.
  EXPECT_EQ(w->Displays().Record(0).fComBaudRate, 9600);
}

TEST_F(EditorTest, SaveWritesOneBatchErasesTheRestAndLeavesOtherValues) {
  const std::string foreign = "; a comment\r\n[GLOBALP]\r\nPN1=\r\nSONTOP=1\r\n[Other]\r\nk=v\r\n[VORLANCD101]\r\nfNum=77\r\n";
  // A gap after section 0: section 2 is not loaded, and the save removes it.
  WriteSettings(foreign + Section(0, 5) + Section(2, 6));
  auto w = ShownWindow();
  ASSERT_EQ(w->ListScales->rowCount(), 1);
  const int reloads = Vr1Counter::calls;

  QTest::mouseClick(w->ButtonApply, Qt::LeftButton);
  EXPECT_EQ(Vr1Counter::calls, reloads + 1);
  EXPECT_FALSE(w->Unsaved());
  const std::string saved = ReadSettings();
  EXPECT_EQ(saved.rfind("; a comment\r\n[GLOBALP]\r\nPN1=\r\nSONTOP=1\r\nActivSeen=0\r\n[Other]\r\nk=v\r\n[VORLANCD101]\r\nfNum=77\r\n", 0),
            0u)
      << saved;
  EXPECT_NE(saved.find("[VORLANCD0]\r\nfNum=5\r\nfComPortName=/dev/vorlan-missing\r\nfType=0\r\nfIsComPort=1\r\n"),
            std::string::npos)
      << saved;
  EXPECT_EQ(saved.find("VORLANCD2"), std::string::npos) << saved;
}

TEST_F(EditorTest, OneHundredAndOneSectionsLoadAndAddDoesNothing) {
  std::string file;
  for (int i = 0; i <= 100; ++i) file += Section(i, i + 1);
  WriteSettings(file);
  auto w = ShownWindow();
  ASSERT_EQ(w->ListScales->rowCount(), 101);
  QTest::mouseClick(w->ToolButton1, Qt::LeftButton);
  EXPECT_EQ(w->ListScales->rowCount(), 101);
  EXPECT_FALSE(w->Unsaved());
  QTest::mouseClick(w->ButtonApply, Qt::LeftButton);
  EXPECT_NE(ReadSettings().find("[VORLANCD100]\r\nfNum=101\r\n"), std::string::npos);
}

TEST_F(EditorTest, SerialFlagTwoShowsTheSerialPortAndBecomesOneWhenApplied) {
  WriteSettings(Section(0, 1, "fIsComPort=2\r\n"));
  auto w = ShownWindow();
  EXPECT_TRUE(w->RadioComPort->isChecked());
  EXPECT_TRUE(w->ComboBoxComPorts->isEnabled());
  EXPECT_FALSE(w->EditEthernet->isEnabled());
  QTest::mouseClick(w->ButtonApply, Qt::LeftButton);  // applied by the save itself
  EXPECT_NE(ReadSettings().find("fIsComPort=1\r\n"), std::string::npos) << ReadSettings();
}

TEST_F(EditorTest, EthernetChoiceSwitchesTheFieldsAndIsSaved) {
  WriteSettings(Section(0, 1));
  auto w = ShownWindow();
  w->EditEthernet->setText("127.0.0.1");
  QTest::mouseClick(w->RadioEthernet, Qt::LeftButton);
  EXPECT_FALSE(w->ComboBoxComPorts->isEnabled());
  EXPECT_FALSE(w->ComboBoxBaudRate->isEnabled());
  EXPECT_TRUE(w->EditEthernet->isEnabled());
  EXPECT_TRUE(w->ComboBoxTcpPort->isEnabled());
  EXPECT_EQ(w->Displays().Record(0).fIsComPort, 0);
  EXPECT_EQ(w->Displays().Record(0).fHost, "127.0.0.1");
  EXPECT_TRUE(w->Unsaved());
}

TEST_F(EditorTest, RemovalKeepsTheOtherNumbersAndTheSaveErasesTheLastSection) {
  WriteSettings(Section(0, 1) + Section(1, 2) + Section(2, 3));
  auto w = ShownWindow();
  w->ListScales->selectRow(1);
  QTest::mouseClick(w->ToolButton2, Qt::LeftButton);
  EXPECT_EQ(RowNumbers(*w), (QStringList{"1", "3"}));
  EXPECT_EQ(w->SelectedRow(), -1);
  EXPECT_FALSE(w->PageControl1->isVisible());
  EXPECT_EQ(w->Panel5->text(), Q("Выберите Индикатор в списке слева"));
  EXPECT_TRUE(w->Unsaved());

  // Nothing selected: remove does nothing.
  QTest::mouseClick(w->ToolButton2, Qt::LeftButton);
  EXPECT_EQ(w->ListScales->rowCount(), 2);

  QTest::mouseClick(w->ButtonApply, Qt::LeftButton);
  const std::string saved = ReadSettings();
  EXPECT_NE(saved.find("[VORLANCD1]\r\nfNum=3\r\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("VORLANCD2"), std::string::npos) << saved;

  QTest::mouseClick(w->ToolButton1, Qt::LeftButton);
  EXPECT_EQ(RowNumbers(*w), (QStringList{"1", "3", "4"}));
}

TEST_F(EditorTest, TypingANumberChangesTheRowAtEachKeystroke) {
  WriteSettings(Section(0, 1));
  auto w = ShownWindow();
  w->LabeledEditNum->clear();
  EXPECT_EQ(w->ListScales->item(0, 0)->text(), "1");  // an empty field keeps the number
  QStringList seen;
  for (QChar c : QString("4207")) {
    QTest::keyClick(w->LabeledEditNum, c.toLatin1());
    seen << w->ListScales->item(0, 0)->text();
  }
  EXPECT_EQ(seen, (QStringList{"4", "42", "420", "4207"}));
  QTest::keyClicks(w->LabeledEditNum, "x99");  // letters are refused, five digits at most
  EXPECT_EQ(w->LabeledEditNum->text(), "42079");
  EXPECT_EQ(w->Displays().Record(0).fNum, 42079);
}

TEST_F(EditorTest, ANumberThatDoesNotConvertShowsAnErrorAndStopsTheSave) {
  WriteSettings(Section(0, 1, "fComBaudRate=4800\r\nfTCPPort=20108\r\n"));
  auto w = ShownWindow();
  dialogs_.Button(QMessageBox::Ok);
  QTest::keyClicks(w->ComboBoxBaudRate->lineEdit(), "x");  // "4800x"
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, Q("\"4800x\" не является целым числом"));
  EXPECT_EQ(dialogs_.shown[0].icon, QMessageBox::Critical);
  EXPECT_TRUE(w->Unsaved());

  const std::string before = ReadSettings();
  dialogs_.Button(QMessageBox::Ok);
  QTest::mouseClick(w->ButtonApply, Qt::LeftButton);
  EXPECT_EQ(dialogs_.shown.size(), 2u);
  EXPECT_EQ(ReadSettings(), before);
  EXPECT_TRUE(w->Unsaved());
}

TEST_F(EditorTest, AFailedWriteNamesTheFileKeepsTheFlagAndSkipsTheReload) {
  testing_support::TempDir dir;
  const std::string path = dir.File("gone/settings.ini");  // its directory does not exist
  auto w = MakeWindow(false, path);
  w->show();
  QTest::mouseClick(w->ToolButton1, Qt::LeftButton);
  w->ComboBoxComPorts->setEditText("/dev/vorlan-missing");
  const int reloads = Vr1Counter::calls;

  dialogs_.Button(QMessageBox::Ok);
  QTest::mouseClick(w->ButtonApply, Qt::LeftButton);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_TRUE(dialogs_.shown[0].text.contains(QString::fromStdString(path))) << dialogs_.shown[0].text.toStdString();
  EXPECT_TRUE(w->Unsaved());
  EXPECT_EQ(Vr1Counter::calls, reloads);

  // Closing with "Yes" tries to save, fails, and keeps the window and the edits.
  dialogs_.Button(QMessageBox::Yes);
  dialogs_.Button(QMessageBox::Ok);
  EXPECT_FALSE(w->close());
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->ListScales->rowCount(), 1);
  dialogs_.Button(QMessageBox::No);
  EXPECT_TRUE(w->close());
}

TEST_F(EditorTest, PortListDropDownKeepsTheTypedName) {
  WriteSettings(Section(0, 1));
  auto w = ShownWindow();
  w->ComboBoxComPorts->setEditText("/dev/ttyVORLAN9");
  w->ComboBoxComPorts->showPopup();
  w->ComboBoxComPorts->hidePopup();
  EXPECT_EQ(w->ComboBoxComPorts->currentText(), "/dev/ttyVORLAN9");
  EXPECT_EQ(w->Displays().Record(0).fComPortName, "/dev/ttyVORLAN9");
  for (int i = 0; i < w->ComboBoxComPorts->count(); ++i)
    EXPECT_TRUE(w->ComboBoxComPorts->itemText(i).startsWith("/dev/")) << w->ComboBoxComPorts->itemText(i).toStdString();
}

TEST(SerialPortNames, SortedAsTextIgnoringCase) {
  EXPECT_EQ(admin::SortedPortNames({"COM2", "com3", "COM10", "COM1"}), (QStringList{"COM1", "COM10", "COM2", "com3"}));
  EXPECT_EQ(admin::SortedPortNames({"/dev/ttyUSB0", "/dev/ttyS2", "/dev/ttyS10", "/dev/ttyacm0"}),
            (QStringList{"/dev/ttyacm0", "/dev/ttyS10", "/dev/ttyS2", "/dev/ttyUSB0"}));
}

TEST_F(EditorTest, ASettingsFileThatCannotBeReadIsNamedAndNeverSavedOver) {
  for (const auto& c : testing_support::UnusualFiles(platform::kMaxProfileFileSize)) {
    testing_support::TempDir dir;
    const std::string path = dir.File("settings.ini");
    c.make(path);
    const auto kind = std::filesystem::symlink_status(path).type();
    const bool regular = kind == std::filesystem::file_type::regular;
    const std::string before = regular ? testing_support::ReadFile(path) : "";
    // A reader that blocks ends the test here instead of hanging it.
    alarm(20);
    // Read when the window is made and again when it is shown: each time it says why not.
    dialogs_.Button(QMessageBox::Ok);
    dialogs_.Button(QMessageBox::Ok);
    auto w = MakeWindow(false, path);
    w->show();
    QApplication::processEvents();
    QTest::mouseClick(w->ToolButton1, Qt::LeftButton);
    dialogs_.Button(QMessageBox::Ok);
    QTest::mouseClick(w->ButtonApply, Qt::LeftButton);
    ASSERT_EQ(dialogs_.shown.size(), 3u) << c.name;
    for (const ShownDialog& shown : dialogs_.shown) {
      EXPECT_TRUE(shown.text.contains(QString::fromStdString(path))) << shown.text.toStdString();
      EXPECT_TRUE(shown.text.contains(Q(c.reason))) << shown.text.toStdString();
    }
    EXPECT_TRUE(w->Unsaved()) << c.name;
    alarm(0);
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), kind) << c.name << ": saved over it";
    if (regular) {
      EXPECT_EQ(testing_support::ReadFile(path), before) << c.name << ": saved over it";
    }
    dialogs_.Button(QMessageBox::No);
    w->close();
    dialogs_.shown.clear();
  }
}
