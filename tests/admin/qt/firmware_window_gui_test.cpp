// The firmware window with real widgets: picking and reading a file, and uploads to
// display-sim's loader through the window.
#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "admin/core/firmware/image_encoder.h"
#include "admin/core/firmware/upload_dialogue.h"
#include "tests/admin/qt/firmware_window_fixture.h"
#include "tests/support/display_sim_process.h"

using namespace gui_testing;
using namespace upload_testing;
using testing_support::DisplaySimProcess;
using testing_support::TempDir;

namespace {

// 22 key bytes as the tool's configuration holds them.
constexpr char kKeyHex[] = "00112233445566778899AABBCCDDEEFF0102030405FE";

std::string KeyBytes() {
  std::string key;
  for (size_t i = 0; i < sizeof kKeyHex - 1; i += 2) key += static_cast<char>(std::stoi(std::string(kKeyHex + i, 2), nullptr, 16));
  return key;
}

class UploadWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { App(); }

  // A shown window whose main-window fields are `fields_`, read when an upload starts.
  std::unique_ptr<admin::TFormUpload> ShownForm() {
    admin::UploadWindowSetup setup;
    setup.fields = [this] { return fields_; };
    setup.toolConfigPath = dir_.File("DisplayAdmin.conf");
    auto form = std::make_unique<admin::TFormUpload>(nullptr, std::move(setup));
    form->show();
    QApplication::processEvents();
    return form;
  }

  std::string WriteFirmware(const std::string& name, const std::string& bytes) {
    testing_support::WriteFile(dir_.File(name), bytes);
    return dir_.File(name);
  }

  void WriteToolConfig() { testing_support::WriteFile(dir_.File("DisplayAdmin.conf"), std::string("[firmware]\r\nFileKey=") + kKeyHex + "\r\n"); }

  // Picks the file through the button; the window is left as the reading leaves it.
  void Pick(admin::TFormUpload& form, const std::string& path) {
    dialogs_.Then(ChooseFile(path));
    QTest::mouseClick(form.ButtonSelectFile, Qt::LeftButton);
    ASSERT_EQ(dialogs_.Pending(), 0u);
  }

  void SerialFields(const std::string& port) {
    fields_ = {};
    fields_.comPortName = QString::fromStdString(port);
    fields_.baudRate = QString::number(kDisplaySpeed);
    fields_.tcpPort = QStringLiteral("not used on a serial port");
  }

  // Clicks the upload button; answers the success box with OK when `success` is expected.
  void Upload(admin::TFormUpload& form, bool success) {
    if (success) dialogs_.Button(QMessageBox::Ok);
    QTest::mouseClick(form.ButtonUpload, Qt::LeftButton);
    EXPECT_EQ(dialogs_.Pending(), 0u);
  }

  // The window's state once an upload has ended, whichever way.
  static void ExpectRestored(const admin::TFormUpload& form) {
    EXPECT_FALSE(form.Uploading());
    EXPECT_TRUE(form.ButtonUpload->isEnabled());
    EXPECT_TRUE(form.ButtonSelectFile->isEnabled());
    EXPECT_TRUE(form.Edit1->isEnabled());
    EXPECT_TRUE(form.sProgressBar1->isHidden());
    EXPECT_FALSE(form.LinkOpen());
  }

  TempDir dir_;
  FirmwareFixture firmware_;
  admin::UploadFieldTexts fields_;
  DialogScript dialogs_;
};

bool HaveStandIns() {
  return std::filesystem::exists(testing_support::BinDir() + "/display-sim") &&
         std::filesystem::exists(testing_support::BinDir() + "/converter-sim");
}

TEST_F(UploadWindowTest, OpensWithItsTextsAndNothingToUpload) {
  auto form = ShownForm();
  EXPECT_EQ(form->windowTitle(), Q("Обновление прошивки"));
  EXPECT_EQ(form->size(), QSize(636, 160));
  EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "the frame has a fixed size";
  EXPECT_EQ(form->Label1->text(), Q("Путь к файлу с прошивкой (*.firmcd)"));
  EXPECT_EQ(form->ButtonSelectFile->text(), Q("Выбрать файл"));
  EXPECT_EQ(form->ButtonUpload->text(), Q("Обновить прошивку"));
  EXPECT_EQ(form->CheckBox1->text(), Q("Быстрое программирование"));
  EXPECT_EQ(form->Button1->text(), Q("Закрыть"));
  EXPECT_FALSE(form->CheckBox1->isChecked());
  EXPECT_TRUE(form->Edit1->isReadOnly());
  EXPECT_EQ(form->LabelError->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_TRUE(form->LabelError->isHidden());
  EXPECT_TRUE(form->sProgressBar1->isHidden());
  EXPECT_FALSE(form->ButtonUpload->isEnabled());

  // Shown again after a file was accepted: back to no file.
  Pick(*form, WriteFirmware("fw.hex", firmware_.hexText));
  ASSERT_TRUE(form->ButtonUpload->isEnabled());
  form->hide();
  form->show();
  EXPECT_TRUE(form->Edit1->text().isEmpty());
  EXPECT_FALSE(form->ButtonUpload->isEnabled());
  EXPECT_TRUE(form->Image().empty());
}

TEST_F(UploadWindowTest, FileDialogOffersBothKindsUnderOneDescription) {
  auto form = ShownForm();
  QStringList patterns;
  QString shown;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  dialogs_.Then([&](QDialog& d) {
    auto& dialog = static_cast<QFileDialog&>(d);
    mode = dialog.fileMode();
    if (auto* model = dialog.findChild<QFileSystemModel*>()) patterns = model->nameFilters();
    if (auto* combo = dialog.findChild<QComboBox*>("fileTypeCombo")) shown = combo->currentText();
    return int(QDialog::Rejected);
  });
  QTest::mouseClick(form->ButtonSelectFile, Qt::LeftButton);
  EXPECT_EQ(shown, Q("Tablix прошивка (*.firmcd)"));
  EXPECT_EQ(patterns, QStringList({"*.firmcd", "*.hex"}));
  EXPECT_EQ(mode, QFileDialog::ExistingFile);
}

TEST_F(UploadWindowTest, CancellingTheDialogKeepsWhatWasRead) {
  auto form = ShownForm();
  const std::string path = WriteFirmware("fw.hex", firmware_.hexText);
  Pick(*form, path);
  dialogs_.Then(CancelFileDialog());
  QTest::mouseClick(form->ButtonSelectFile, Qt::LeftButton);
  EXPECT_TRUE(form->ButtonUpload->isEnabled());
  EXPECT_EQ(form->Image(), firmware_.image);
  EXPECT_EQ(form->Edit1->text(), Q("Файл успешно загружен: ") + QString::fromStdString(path));
}

// Every case follows an accepted file, so a refusal must also take the upload back.
TEST_F(UploadWindowTest, FilesAcceptedAndRefused) {
  const std::string encoded = admin::firmware::EncodeFirmwareFile(firmware_.hexText, KeyBytes());
  struct Case {
    const char* name;
    std::string bytes;
    bool withConfig;
    bool accepted;
    std::string message;  // empty: the success text with the path
  } cases[] = {
      {"plain.HEX", firmware_.hexText, false, true, ""},
      {"encoded.firmcd", encoded, true, true, ""},
      {"damaged.hex", ":0400000001020304F3\r\n:00000001FF\r\n", false, false,
       "Файл поврежден. Ошибка подчсета контрольной суммы: :0400000001020304F3"},
      {"linear.hex", ":020000040001F9\r\n:00000001FF\r\n", false, false, "Ошибка структуры файла: :020000040001F9"},
      {"plain-text-named.firmcd", firmware_.hexText, true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_.File("DisplayAdmin.conf"));
    if (c.withConfig) WriteToolConfig();
    auto form = ShownForm();
    Pick(*form, WriteFirmware("good.hex", firmware_.hexText));
    ASSERT_TRUE(form->ButtonUpload->isEnabled());

    const std::string path = WriteFirmware(c.name, c.bytes);
    Pick(*form, path);
    EXPECT_EQ(form->ButtonUpload->isEnabled(), c.accepted);
    EXPECT_EQ(form->LabelError->isVisible(), !c.accepted);
    if (c.accepted) {
      EXPECT_EQ(form->Edit1->text(), Q("Файл успешно загружен: ") + QString::fromStdString(path));
      EXPECT_EQ(form->Image(), firmware_.image);
    } else {
      // The same message in the red label and in the path field.
      EXPECT_EQ(form->Edit1->text(), form->LabelError->text());
      if (!c.message.empty()) {
        EXPECT_EQ(form->LabelError->text().toStdString(), c.message);
      }
    }
  }
}

TEST_F(UploadWindowTest, MissingKeyIsNamedWithTheConfigurationFile) {
  auto form = ShownForm();
  Pick(*form, WriteFirmware("fw.firmcd", "AAAA"));
  EXPECT_TRUE(form->LabelError->isVisible());
  EXPECT_TRUE(form->LabelError->text().contains(QString::fromStdString(dir_.File("DisplayAdmin.conf"))))
      << form->LabelError->text().toStdString();
  EXPECT_TRUE(form->LabelError->text().contains("FileKey"));
}

TEST_F(UploadWindowTest, DoubleClickOnThePathFieldPicksAFile) {
  auto form = ShownForm();
  const std::string path = WriteFirmware("fw.hex", firmware_.hexText);
  dialogs_.Then(ChooseFile(path));
  QTest::mouseDClick(form->Edit1, Qt::LeftButton);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].objectName, "OpenDialog1");
  EXPECT_TRUE(form->ButtonUpload->isEnabled());
}

TEST_F(UploadWindowTest, FileGoneBeforeTheReadingShowsTheSystemsError) {
  auto form = ShownForm();
  Pick(*form, WriteFirmware("fw.hex", firmware_.hexText));
  dialogs_.Then(ChooseFile(dir_.File("removed.hex")));
  dialogs_.Button(QMessageBox::Ok);
  QTest::mouseClick(form->ButtonSelectFile, Qt::LeftButton);
  ASSERT_EQ(dialogs_.shown.size(), 3u);
  EXPECT_EQ(dialogs_.shown[2].icon, QMessageBox::Critical);
  EXPECT_FALSE(dialogs_.shown[2].text.isEmpty());
  EXPECT_EQ(form->Edit1->text(), Q("Идет тестирование и обработка файла"));
  EXPECT_FALSE(form->ButtonUpload->isEnabled());
  EXPECT_TRUE(form->LabelError->isHidden());
}

TEST_F(UploadWindowTest, FastUploadOnASerialPortWritesTheImageIntoTheFlash) {
  if (!HaveStandIns()) GTEST_SKIP() << "stand-ins not built";
  TempDir simDir;
  DisplaySimProcess display({"--pty", simDir.File("tty"), "--baud", std::to_string(kDisplaySpeed), "--flash-dump",
                             simDir.File("flash.bin")},
                            simDir.Path());
  ASSERT_TRUE(display.Started());
  // The name as the port list gives it, with the Windows device prefix.
  SerialFields("\\\\.\\" + display.Address());
  auto form = ShownForm();
  Pick(*form, WriteFirmware("fw.hex", firmware_.hexText));
  form->CheckBox1->setChecked(true);

  std::vector<int> progress;
  bool controlsLocked = true;
  QObject::connect(form->sProgressBar1, &QProgressBar::valueChanged, [&](int value) {
    progress.push_back(value);
    controlsLocked = controlsLocked && !form->ButtonUpload->isEnabled() && !form->ButtonSelectFile->isEnabled() &&
                     !form->Edit1->isEnabled() && (value == 0 || form->sProgressBar1->isVisible());
  });
  Upload(*form, true);

  ASSERT_FALSE(dialogs_.shown.empty());
  EXPECT_EQ(dialogs_.shown.back().text, Q("Прошивку успешно загружено."));
  EXPECT_EQ(dialogs_.shown.back().icon, QMessageBox::Information);
  EXPECT_EQ(dialogs_.shown.back().buttons, QMessageBox::Ok);
  EXPECT_TRUE(controlsLocked);
  ASSERT_EQ(progress.size(), 129u) << "0 at the start, 1 after the identification, then one per block";
  for (size_t i = 0; i < progress.size(); ++i) EXPECT_EQ(progress[i], static_cast<int>(i));
  EXPECT_EQ(form->sProgressBar1->maximum(), 128);
  ExpectRestored(*form);
  EXPECT_TRUE(form->LabelError->isHidden());
  EXPECT_EQ(FlashAfterExit(display.LogPath(), simDir.File("flash.bin")), firmware_.Flash());
  EXPECT_TRUE(DeviceIsFree(display.Address()));
}

TEST_F(UploadWindowTest, FastUploadThroughAConverterUsesTheHostAndPortFields) {
  if (!HaveStandIns()) GTEST_SKIP() << "stand-ins not built";
  TempDir simDir;
  testing_support::StandInProcess converter(
      "converter-sim", {"--port", "0", "--baud", std::to_string(kDisplaySpeed), "--log", simDir.File("converter.log"),
                        "--flash-dump", simDir.File("flash.bin")});
  ASSERT_TRUE(converter.Started());
  fields_.ethernet = true;
  fields_.host = QStringLiteral("127.0.0.1");
  fields_.tcpPort = QString::number(converter.Port());
  fields_.baudRate = QString::number(kDisplaySpeed);
  fields_.comPortName = QStringLiteral("/dev/null");  // not used over TCP
  auto form = ShownForm();
  Pick(*form, WriteFirmware("fw.hex", firmware_.hexText));
  form->CheckBox1->setChecked(true);
  Upload(*form, true);
  ExpectRestored(*form);
  EXPECT_EQ(FlashAfterExit(simDir.File("converter.log"), simDir.File("flash.bin")), firmware_.Flash());
}

TEST_F(UploadWindowTest, FailingStepShowsItsMessageAndRestoresTheWindow) {
  if (!HaveStandIns()) GTEST_SKIP() << "stand-ins not built";
  struct Case {
    const char* fault;
    const char* message;
    bool everyTime;  // the fault comes again in a second upload
  } cases[] = {
      {"data:wrong@2", "Ошибка записи по адресу:11141152 (dec)", false},
      {"identify:extra", "Ошибка перехода в режим программирования.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    TempDir simDir;
    DisplaySimProcess display({"--pty", simDir.File("tty"), "--baud", std::to_string(kDisplaySpeed), "--fault", c.fault},
                              simDir.Path());
    ASSERT_TRUE(display.Started());
    SerialFields(display.Address());
    auto form = ShownForm();
    const std::string path = WriteFirmware("fw.hex", firmware_.hexText);
    Pick(*form, path);
    form->CheckBox1->setChecked(true);
    Upload(*form, false);
    EXPECT_TRUE(form->LabelError->isVisible());
    EXPECT_EQ(form->LabelError->text(), Q(c.message)) << display.LogText();
    EXPECT_EQ(form->Edit1->text(), Q("Файл успешно загружен: ") + QString::fromStdString(path));
    ExpectRestored(*form);
    EXPECT_TRUE(DeviceIsFree(display.Address()));

    if (!c.everyTime) continue;
    // The image stays: a second upload starts again and hides the old message at once.
    bool hiddenAtStart = false;
    QTimer::singleShot(0, form.get(), [&] { hiddenAtStart = form->LabelError->isHidden(); });
    Upload(*form, false);
    EXPECT_TRUE(hiddenAtStart);
    EXPECT_EQ(form->LabelError->text(), Q(c.message));
  }
}

TEST_F(UploadWindowTest, NumberThatDoesNotConvertShowsTheErrorBoxAndRestoresTheWindow) {
  struct Case {
    bool ethernet;
    const char* baudRate;
    const char* tcpPort;
    const char* refused;
  } cases[] = {
      {false, "96OO", "x", "96OO"},      // a serial port: the port field is not read
      {true, "4800", "2O108", "2O108"},  // over TCP the port comes first
      {true, "", "20108", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused);
    TempDir linkDir;
    fields_ = {c.ethernet, QString::fromStdString(linkDir.File("no-port")), c.baudRate, "127.0.0.1", c.tcpPort};
    auto form = ShownForm();
    Pick(*form, WriteFirmware("fw.hex", firmware_.hexText));
    const size_t before = dialogs_.shown.size();
    dialogs_.Button(QMessageBox::Ok);
    QTest::mouseClick(form->ButtonUpload, Qt::LeftButton);
    ASSERT_EQ(dialogs_.shown.size(), before + 1);
    EXPECT_EQ(dialogs_.shown.back().icon, QMessageBox::Critical);
    EXPECT_EQ(dialogs_.shown.back().text, Q("\"") + Q(c.refused) + Q("\" не является целым числом"));
    EXPECT_TRUE(form->LabelError->isHidden());
    ExpectRestored(*form);
  }
}

// A close asked for while the upload runs (the close button, or the close box) waits for
// its end; the upload is not cut short.
TEST_F(UploadWindowTest, CloseDuringTheUploadTakesEffectWhenItEnds) {
  if (!HaveStandIns()) GTEST_SKIP() << "stand-ins not built";
  const std::function<void(admin::TFormUpload&)> closers[] = {
      [](admin::TFormUpload& f) { QTest::mouseClick(f.Button1, Qt::LeftButton); },
      [](admin::TFormUpload& f) { f.close(); },
  };
  {
    // Without an upload the close button closes at once, with the cancel result.
    auto idle = ShownForm();
    QTest::mouseClick(idle->Button1, Qt::LeftButton);
    EXPECT_FALSE(idle->isVisible());
    EXPECT_EQ(idle->result(), QDialog::Rejected);
  }
  for (const auto& closeNow : closers) {
    TempDir simDir;
    DisplaySimProcess display({"--pty", simDir.File("tty"), "--baud", std::to_string(kDisplaySpeed), "--flash-dump",
                               simDir.File("flash.bin")},
                              simDir.Path());
    ASSERT_TRUE(display.Started());
    SerialFields(display.Address());
    auto form = ShownForm();
    Pick(*form, WriteFirmware("fw.hex", firmware_.hexText));
    form->CheckBox1->setChecked(true);
    QSignalSpy finished(form.get(), &QDialog::finished);

    bool stillOpen = false;
    QTimer::singleShot(0, form.get(), [&] {
      closeNow(*form);
      stillOpen = form->isVisible() && form->Uploading();
    });
    Upload(*form, true);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(dialogs_.shown.back().text, Q("Прошивку успешно загружено."));
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Rejected);
    ExpectRestored(*form);
    EXPECT_EQ(FlashAfterExit(display.LogPath(), simDir.File("flash.bin")), firmware_.Flash());
  }
}

}  // namespace
