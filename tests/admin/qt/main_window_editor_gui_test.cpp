// The display list editor's controls in the real window: each calls the model, and the
// model's state shows in the widgets. The rules themselves are the model's tests.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "platform/serial_ports.h"
#include "tests/admin/qt/main_window_fixture.h"

using namespace gui_testing;

namespace {

std::string Section(int index, int num, const std::string& extra = "") {
  return "[VORLANCD" + std::to_string(index) + "]\r\nfNum=" + std::to_string(num) +
         "\r\nfComPortName=/dev/vorlan-missing\r\n" + extra;
}

QStringList RowNumbers(const QTableWidget* list) {
  QStringList numbers;
  for (int r = 0; r < list->rowCount(); ++r) numbers << list->item(r, 0)->text();
  return numbers;
}

class EditorTest : public WindowTest {};

TEST_F(EditorTest, AddShowsTheNewRowAndItsRecordInTheControls) {
  auto w = ShownWindow();
  const QObject* root = w.get();
  auto* list = Find<QTableWidget>(root, "displayList");
  auto* hint = Find<QLabel>(root, "selectionHint");
  auto* pages = Find<QTabWidget>(root, "pages");
  EXPECT_EQ(list->rowCount(), 0);
  EXPECT_FALSE(pages->isVisible());
  EXPECT_EQ(hint->text(), Q("Добавьте Индикатор в список слева"));
  EXPECT_EQ(hint->palette().color(QPalette::WindowText), QColor(Qt::red));

  QTest::mouseClick(Find<QToolButton>(root, "addDisplayButton"), Qt::LeftButton);
  ASSERT_EQ(list->rowCount(), 1);
  EXPECT_EQ(list->item(0, 0)->text(), "1");
  EXPECT_EQ(list->item(0, 1)->text(), Q("Индикатор"));
  EXPECT_EQ(list->selectionModel()->selectedRows().value(0).row(), 0);
  EXPECT_TRUE(pages->isVisible());
  EXPECT_EQ(hint->text(), "");
  EXPECT_NE(hint->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_EQ(Find<QLineEdit>(root, "numberEdit")->text(), "1");
  EXPECT_EQ(Find<QComboBox>(root, "baudRateCombo")->currentText(), "9600");
  EXPECT_EQ(Find<QComboBox>(root, "tcpPortCombo")->currentText(), "20108");
  // The system's first serial port where it has one (the model's tests show the rule).
  EXPECT_EQ(Find<QComboBox>(root, "serialPortCombo")->currentText(),
            QString::fromStdString(platform::FirstSerialPort().value_or("COM1")));
  EXPECT_EQ(Find<QLineEdit>(root, "hostEdit")->text(), "192.168.0.200");
  EXPECT_TRUE(Find<QCheckBox>(root, "keepConnectionCheck")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>(root, "serialPortRadio")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>(root, "wrapByLinesRadio")->isChecked());
  EXPECT_EQ(Find<QComboBox>(root, "modelCombo")->currentIndex(), 0);
  EXPECT_TRUE(w->Model().Unsaved());
  // Filling the controls from the new record is no edit of it.
  EXPECT_EQ(w->Model().Displays().Record(0).fComBaudRate, 9600);
}

// Every control reaches the selected record through the model.
TEST_F(EditorTest, EveryControlIsAppliedToTheSelectedRecord) {
  WriteSettings(Section(0, 1) + Section(1, 2, "fType=3\r\n"));
  auto w = ShownWindow();
  const QObject* root = w.get();
  auto* list = Find<QTableWidget>(root, "displayList");
  list->selectRow(1);
  ASSERT_EQ(w->Model().SelectedRow(), 1);
  ASSERT_FALSE(w->Model().Unsaved());
  QTest::keyClicks(Find<QComboBox>(root, "serialPortCombo")->lineEdit(), "7");
  QTest::keyClicks(Find<QComboBox>(root, "baudRateCombo")->lineEdit(), "0");
  Find<QComboBox>(root, "modelCombo")->setCurrentIndex(0);
  QTest::mouseClick(Find<QCheckBox>(root, "keepConnectionCheck"), Qt::LeftButton);
  // The network fields are open for typing once Ethernet is chosen.
  QTest::mouseClick(Find<QRadioButton>(root, "ethernetRadio"), Qt::LeftButton);
  Find<QLineEdit>(root, "hostEdit")->clear();
  QTest::keyClicks(Find<QLineEdit>(root, "hostEdit"), "127.0.0.1");
  QTest::keyClicks(Find<QComboBox>(root, "tcpPortCombo")->lineEdit(), "1");
  const admin::TVesInfo& r = w->Model().Displays().Record(1);
  EXPECT_EQ(r.fComPortName, "/dev/vorlan-missing7");
  EXPECT_EQ(r.fHost, "127.0.0.1");
  EXPECT_EQ(r.fComBaudRate, 48000);
  EXPECT_EQ(r.fTCPPort, 201081);
  EXPECT_EQ(r.fType, 0);
  EXPECT_EQ(r.fLeaveConnect, 1);
  EXPECT_EQ(r.fIsComPort, 0);
  EXPECT_TRUE(w->Model().Unsaved());
  // The Ethernet choice shows in the fields' enabling.
  EXPECT_FALSE(Find<QComboBox>(root, "serialPortCombo")->isEnabled());
  EXPECT_FALSE(Find<QComboBox>(root, "baudRateCombo")->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>(root, "hostEdit")->isEnabled());
  EXPECT_TRUE(Find<QComboBox>(root, "tcpPortCombo")->isEnabled());
  // Choosing the other row shows its record; coming back shows the edits.
  list->selectRow(0);
  EXPECT_EQ(Find<QLineEdit>(root, "numberEdit")->text(), "1");
  EXPECT_TRUE(Find<QComboBox>(root, "serialPortCombo")->isEnabled());
  list->selectRow(1);
  EXPECT_EQ(Find<QLineEdit>(root, "hostEdit")->text(), "127.0.0.1");
  EXPECT_TRUE(Find<QRadioButton>(root, "ethernetRadio")->isChecked());
}

TEST_F(EditorTest, RemoveAndSaveButtons) {
  WriteSettings(Section(0, 1) + Section(1, 2) + Section(2, 3));
  auto w = ShownWindow();
  const QObject* root = w.get();
  auto* list = Find<QTableWidget>(root, "displayList");
  list->selectRow(1);
  QTest::mouseClick(Find<QToolButton>(root, "removeDisplayButton"), Qt::LeftButton);
  EXPECT_EQ(RowNumbers(list), (QStringList{"1", "3"}));
  EXPECT_TRUE(list->selectionModel()->selectedRows().isEmpty());
  EXPECT_FALSE(Find<QTabWidget>(root, "pages")->isVisible());
  EXPECT_EQ(Find<QLabel>(root, "selectionHint")->text(), Q("Выберите Индикатор в списке слева"));

  const int reloads = Vr1Counter::calls;
  QTest::mouseClick(Find<QPushButton>(root, "saveButton"), Qt::LeftButton);
  EXPECT_EQ(Vr1Counter::calls, reloads + 1);
  EXPECT_FALSE(w->Model().Unsaved());
  const std::string saved = ReadSettings();
  EXPECT_NE(saved.find("[VORLANCD1]\r\nfNum=3\r\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("VORLANCD2"), std::string::npos) << saved;
}

TEST_F(EditorTest, TypingANumberChangesTheRowAtEachKeystroke) {
  WriteSettings(Section(0, 1));
  auto w = ShownWindow();
  auto* list = Find<QTableWidget>(w.get(), "displayList");
  auto* number = Find<QLineEdit>(w.get(), "numberEdit");
  number->clear();
  EXPECT_EQ(list->item(0, 0)->text(), "1");  // an empty field keeps the number
  QStringList seen;
  for (QChar c : QString("4207")) {
    QTest::keyClick(number, c.toLatin1());
    seen << list->item(0, 0)->text();
  }
  EXPECT_EQ(seen, (QStringList{"4", "42", "420", "4207"}));
  QTest::keyClicks(number, "x99");  // letters are refused, five digits at most
  EXPECT_EQ(number->text(), "42079");
  EXPECT_EQ(w->Model().Displays().Record(0).fNum, 42079);
}

TEST_F(EditorTest, ANumberThatDoesNotConvertShowsTheErrorBox) {
  WriteSettings(Section(0, 1, "fComBaudRate=4800\r\n"));
  auto w = ShownWindow();
  dialogs_.Button(QMessageBox::Ok);
  QTest::keyClicks(Find<QComboBox>(w.get(), "baudRateCombo")->lineEdit(), "x");  // "4800x"
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, Q("\"4800x\" не является целым числом"));
  EXPECT_EQ(dialogs_.shown[0].icon, QMessageBox::Critical);
  EXPECT_EQ(dialogs_.shown[0].buttons, QMessageBox::Ok);
  EXPECT_EQ(dialogs_.shown[0].title, "DisplayAdmin");
}

TEST_F(EditorTest, PortListDropDownOffersTheSystemsPortsAndKeepsTheTypedName) {
  WriteSettings(Section(0, 1));
  auto w = ShownWindow();
  auto* ports = Find<admin::PortComboBox>(w.get(), "serialPortCombo");
  ports->setEditText("/dev/ttyVORLAN9");
  ports->showPopup();
  ports->hidePopup();
  EXPECT_EQ(ports->currentText(), "/dev/ttyVORLAN9");
  EXPECT_EQ(w->Model().Displays().Record(0).fComPortName, "/dev/ttyVORLAN9");
  const auto system = w->Model().SerialPortItems();
  ASSERT_TRUE(system.has_value());
  QStringList expected, shown;
  for (const std::string& name : *system) expected << QString::fromStdString(name);
  for (int i = 0; i < ports->count(); ++i) shown << ports->itemText(i);
  EXPECT_EQ(shown, expected);
}

}  // namespace
