// "Загрузить прошивку..." in the main window: the firmware window opens modally, owned by
// the main window and destroyed after, reads encoded files with the main window's
// configuration, and an upload reads the main window's fields as they stand at its start.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTextEdit>
#include <filesystem>

#include "admin/core/firmware/image_encoder.h"
#include "tests/admin/qt/firmware_window_fixture.h"
#include "tests/support/display_sim_process.h"
#include "tests/support/program_run.h"

using namespace gui_testing;
using namespace upload_testing;

namespace {

class FirmwareButtonTest : public WindowTest {
 protected:
  // Answers the firmware window with `inside`, run while it is open, then closes it.
  void OnFirmwareWindow(std::function<void(admin::FirmwareWindow&)> inside) {
    dialogs_.Then([this, inside](QDialog& d) {
      auto* form = dynamic_cast<admin::FirmwareWindow*>(&d);
      if (!form) {
        ADD_FAILURE() << "not the firmware window: " << d.objectName().toStdString();
        return int(QDialog::Rejected);
      }
      opened_ = form;
      settingsWhenOpened_ = ReadSettings();
      form->show();
      QApplication::processEvents();
      inside(*form);
      form->reject();
      return form->result();
    });
  }

  // From the main window: the firmware window with `hexFile` chosen and fast programming
  // ticked, then `beforeUpload`, then "Обновить прошивку"; its success box is answered.
  void UploadFast(admin::MainWindow& main, const std::string& hexFile, std::function<void()> beforeUpload = {}) {
    OnFirmwareWindow([&](admin::FirmwareWindow& form) {
      dialogs_.Then(ChooseFile(hexFile));
      QTest::mouseClick(Find<QPushButton>(&form, "selectFileButton"), Qt::LeftButton);
      Find<QCheckBox>(&form, "fastProgrammingCheck")->setChecked(true);
      if (beforeUpload) beforeUpload();
      dialogs_.Button(QMessageBox::Ok);
      QTest::mouseClick(Find<QPushButton>(&form, "uploadButton"), Qt::LeftButton);
      EXPECT_TRUE(Find<QLabel>(&form, "errorLabel")->isHidden()) << Find<QLabel>(&form, "errorLabel")->text().toStdString();
    });
    QTest::mouseClick(Find<QPushButton>(&main, "loadFirmwareButton"), Qt::LeftButton);
  }

  QPointer<admin::FirmwareWindow> opened_;
  std::string settingsWhenOpened_;
};

TEST_F(FirmwareButtonTest, SavesThenOpensTheWindowOwnedByTheMainWindowAndDestroysIt) {
  // Nothing edited, and the file lacks GLOBALP: only a save writes it.
  WriteSettings("[VORLANCD0]\r\nfNum=3\r\n");
  auto w = ShownWindow();
  bool ownedByMainWindow = false;
  OnFirmwareWindow([&](admin::FirmwareWindow& form) {
    ownedByMainWindow = form.parentWidget() == w.get() && form.isWindow();
  });
  QTest::mouseClick(Find<QPushButton>(w.get(), "loadFirmwareButton"), Qt::LeftButton);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].title, Q("Обновление прошивки"));
  EXPECT_NE(settingsWhenOpened_.find("[GLOBALP]"), std::string::npos) << settingsWhenOpened_;
  EXPECT_TRUE(ownedByMainWindow);
  EXPECT_TRUE(opened_.isNull()) << "destroyed when it closed";
}

// Encoded files are read with the key of the tool's configuration the main window was given.
TEST_F(FirmwareButtonTest, EncodedFileIsReadWithTheMainWindowsConfiguration) {
  const FirmwareFixture firmware;
  const std::string keyHex = "0123456789ABCDEF0123456789ABCDEF0123456789AB";
  testing_support::TempDir dir;
  testing_support::WriteFile(dir.File("tool.conf"), "[firmware]\r\nFileKey=" + keyHex + "\r\n");
  testing_support::WriteFile(dir.File("fw.firmcd"), admin::firmware::EncodeFirmwareFile(firmware.hexText, KeyBytes(keyHex)));
  WriteSettings("[VORLANCD0]\r\nfNum=1\r\n");
  admin::MainWindowOptions options;
  options.settingsPath = SettingsPath();
  options.driver = Driver();
  options.toolConfigPath = dir.File("tool.conf");
  admin::MainWindow w(options);
  w.show();

  bool accepted = false;
  OnFirmwareWindow([&](admin::FirmwareWindow& form) {
    dialogs_.Then(ChooseFile(dir.File("fw.firmcd")));
    QTest::mouseClick(Find<QPushButton>(&form, "selectFileButton"), Qt::LeftButton);
    accepted = Find<QPushButton>(&form, "uploadButton")->isEnabled() && form.Model().Image() == firmware.image;
    EXPECT_TRUE(accepted) << Find<QLineEdit>(&form, "pathEdit")->text().toStdString();
  });
  QTest::mouseClick(Find<QPushButton>(&w, "loadFirmwareButton"), Qt::LeftButton);
  EXPECT_TRUE(accepted);
}

// The fields are read when the upload starts: the display's port is put in only after the
// window has opened.
TEST_F(FirmwareButtonTest, UploadUsesTheMainWindowsFieldsAsTheyStandAtTheStart) {
  if (!std::filesystem::exists(testing_support::BinDir() + "/display-sim")) GTEST_SKIP() << "display-sim not built";
  testing_support::TempDir simDir;
  const auto displaySim = DisplayWithLoader(simDir);
  auto& display = *displaySim;
  ASSERT_TRUE(display.Started());
  WriteSettings("[VORLANCD0]\r\nfNum=1\r\nfIsComPort=1\r\nfComBaudRate=9600\r\nfComPortName=" + simDir.File("none") +
                "\r\n");
  auto w = ShownWindow();
  const FirmwareFixture firmware;
  testing_support::WriteFile(simDir.File("fw.hex"), firmware.hexText);

  UploadFast(*w, simDir.File("fw.hex"), [&] {
    Find<QComboBox>(w.get(), "serialPortCombo")->setEditText(QString::fromStdString(display.Address()));
    Find<QComboBox>(w.get(), "baudRateCombo")->setEditText(QString::number(kDisplaySpeed));
  });
  ASSERT_EQ(dialogs_.shown.size(), 3u);
  EXPECT_EQ(dialogs_.shown[2].text, Q("Прошивку успешно загружено."));
  EXPECT_EQ(FlashAfterExit(display.LogPath(), simDir.File("flash.bin")), firmware.Flash());
}

// A display that keeps its connection ("Не разрывать соединение", as a new one comes): the
// shown tool holds its port neither after loading nor after a test send, so displayctl (as
// 1C) sends to it meanwhile, and the upload from the window finds it free.
TEST_F(FirmwareButtonTest, AKeptDisplayIsFreeForOthersAndForTheUpload) {
  if (!std::filesystem::exists(testing_support::BinDir() + "/display-sim")) GTEST_SKIP() << "display-sim not built";
  testing_support::TempDir simDir;
  const auto displaySim = DisplayWithLoader(simDir);
  auto& display = *displaySim;
  ASSERT_TRUE(display.Started());
  WriteSettings("[VORLANCD0]\r\nfNum=1\r\nfIsComPort=1\r\nfComBaudRate=" + std::to_string(kDisplaySpeed) +
                "\r\nfLeaveConnect=1\r\nfComPortName=" + display.Address() + "\r\n");
  const auto displayctlSend = [&](const std::string& text) {
    return testing_support::RunProgram(testing_support::BinDir() + "/displayctl",
                                       {"send", "--settings", SettingsPath(), "1", text});
  };
  auto w = ShownWindow();
  auto sent = displayctlSend("till");
  EXPECT_EQ(sent.exitCode, 0) << sent.out << sent.err;
  QTest::mouseClick(Find<QPushButton>(w.get(), "sendTextButton"), Qt::LeftButton);
  const auto log = LogLines(Find<QTextEdit>(w.get(), "messageLog"));
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].text, Q(" Строка отправлена на Индикатор."));
  sent = displayctlSend("till again");
  EXPECT_EQ(sent.exitCode, 0) << sent.out << sent.err;
  EXPECT_EQ(display.WaitForFrames(3).size(), 3u) << display.LogText();

  const FirmwareFixture firmware;
  testing_support::WriteFile(simDir.File("fw.hex"), firmware.hexText);
  UploadFast(*w, simDir.File("fw.hex"));
  ASSERT_EQ(dialogs_.shown.size(), 3u);
  EXPECT_EQ(dialogs_.shown[2].text, Q("Прошивку успешно загружено."));
  EXPECT_EQ(FlashAfterExit(display.LogPath(), simDir.File("flash.bin")), firmware.Flash());
  EXPECT_NE(settingsWhenOpened_.find("fLeaveConnect=1\r\n"), std::string::npos) << "saved as set:\n" << settingsWhenOpened_;
}

}  // namespace
