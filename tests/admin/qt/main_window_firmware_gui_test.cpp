// "Загрузить прошивку..." in the main window: the save before, the firmware window
// modally, and an upload that reads the main window's connection fields.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <filesystem>

#include "admin/core/firmware/image_encoder.h"
#include "tests/admin/qt/firmware_window_fixture.h"
#include "tests/support/display_sim_process.h"

using namespace gui_testing;
using namespace upload_testing;

namespace {

class FirmwareButtonTest : public WindowTest {
 protected:
  // Answers the firmware window with `inside`, run while it is open, then closes it.
  void OnFirmwareWindow(std::function<void(admin::TFormUpload&)> inside) {
    dialogs_.Then([this, inside](QDialog& d) {
      auto* form = dynamic_cast<admin::TFormUpload*>(&d);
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

  QPointer<admin::TFormUpload> opened_;
  std::string settingsWhenOpened_;
};

TEST_F(FirmwareButtonTest, SavesUnchangedSettingsThenOpensTheWindowAndDestroysIt) {
  // Nothing edited, and the file lacks GLOBALP: only a save writes it.
  WriteSettings("[VORLANCD0]\r\nfNum=3\r\n");
  auto w = ShownWindow();
  ASSERT_FALSE(w->Unsaved());
  const int reloads = Vr1Counter::calls;
  bool ownedByMainWindow = false;
  OnFirmwareWindow([&](admin::TFormUpload& form) {
    ownedByMainWindow = form.parentWidget() == w.get() && form.isWindow();
  });
  QTest::mouseClick(w->Button4, Qt::LeftButton);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].title, Q("Обновление прошивки"));
  EXPECT_NE(settingsWhenOpened_.find("[GLOBALP]"), std::string::npos) << settingsWhenOpened_;
  EXPECT_EQ(Vr1Counter::calls, reloads + 1) << "the save reloads the driver";
  EXPECT_TRUE(ownedByMainWindow);
  EXPECT_TRUE(opened_.isNull()) << "destroyed when it closed";
}

TEST_F(FirmwareButtonTest, SaveThatFailsOpensNothing) {
  WriteSettings("[VORLANCD0]\r\nfNum=3\r\n");
  auto w = ShownWindow();
  dialogs_.Button(QMessageBox::Ok);  // the conversion error of the edit itself
  dialogs_.Button(QMessageBox::Ok);  // the same error of the save
  w->ComboBoxBaudRate->setEditText("96OO");
  QTest::mouseClick(w->Button4, Qt::LeftButton);
  ASSERT_EQ(dialogs_.shown.size(), 2u);
  for (const ShownDialog& d : dialogs_.shown) EXPECT_EQ(d.icon, QMessageBox::Critical) << d.text.toStdString();
  EXPECT_TRUE(opened_.isNull());
  EXPECT_EQ(ReadSettings().find("[GLOBALP]"), std::string::npos);
}

// Encoded files are read with the key of the tool's configuration the main window was given.
TEST_F(FirmwareButtonTest, EncodedFileIsReadWithTheMainWindowsConfiguration) {
  const FirmwareFixture firmware;
  const std::string keyHex = "0123456789ABCDEF0123456789ABCDEF0123456789AB";
  std::string key;
  for (size_t i = 0; i < keyHex.size(); i += 2) key += static_cast<char>(std::stoi(keyHex.substr(i, 2), nullptr, 16));
  testing_support::TempDir dir;
  testing_support::WriteFile(dir.File("tool.conf"), "[firmware]\r\nFileKey=" + keyHex + "\r\n");
  testing_support::WriteFile(dir.File("fw.firmcd"), admin::firmware::EncodeFirmwareFile(firmware.hexText, key));
  WriteSettings("[VORLANCD0]\r\nfNum=1\r\n");
  admin::MainWindowSetup setup;
  setup.settingsPath = SettingsPath();
  setup.driver = Driver();
  setup.toolConfigPath = dir.File("tool.conf");
  admin::TFMain w(setup);
  w.show();

  bool accepted = false;
  OnFirmwareWindow([&](admin::TFormUpload& form) {
    dialogs_.Then(ChooseFile(dir.File("fw.firmcd")));
    QTest::mouseClick(form.ButtonSelectFile, Qt::LeftButton);
    accepted = form.ButtonUpload->isEnabled() && form.Image() == firmware.image;
    EXPECT_TRUE(accepted) << form.Edit1->text().toStdString();
  });
  QTest::mouseClick(w.Button4, Qt::LeftButton);
  EXPECT_TRUE(accepted);
}

// The fields are read when the upload starts: the display's port is put in only after the
// window has opened.
TEST_F(FirmwareButtonTest, UploadUsesTheMainWindowsFieldsAsTheyStandAtTheStart) {
  if (!std::filesystem::exists(testing_support::BinDir() + "/display-sim")) GTEST_SKIP() << "display-sim not built";
  testing_support::TempDir simDir;
  testing_support::DisplaySimProcess display({"--pty", simDir.File("tty"), "--baud", std::to_string(kDisplaySpeed),
                                              "--flash-dump", simDir.File("flash.bin")},
                                             simDir.Path());
  ASSERT_TRUE(display.Started());
  WriteSettings("[VORLANCD0]\r\nfNum=1\r\nfIsComPort=1\r\nfComBaudRate=9600\r\nfComPortName=" + simDir.File("none") +
                "\r\n");
  auto w = ShownWindow();
  const FirmwareFixture firmware;
  testing_support::WriteFile(simDir.File("fw.hex"), firmware.hexText);

  OnFirmwareWindow([&](admin::TFormUpload& form) {
    dialogs_.Then(ChooseFile(simDir.File("fw.hex")));
    QTest::mouseClick(form.ButtonSelectFile, Qt::LeftButton);
    form.CheckBox1->setChecked(true);
    w->ComboBoxComPorts->setEditText(QString::fromStdString(display.Address()));
    w->ComboBoxBaudRate->setEditText(QString::number(kDisplaySpeed));
    dialogs_.Button(QMessageBox::Ok);
    QTest::mouseClick(form.ButtonUpload, Qt::LeftButton);
    EXPECT_TRUE(form.LabelError->isHidden()) << form.LabelError->text().toStdString();
  });
  QTest::mouseClick(w->Button4, Qt::LeftButton);
  ASSERT_EQ(dialogs_.shown.size(), 3u);
  EXPECT_EQ(dialogs_.shown[2].text, Q("Прошивку успешно загружено."));
  EXPECT_EQ(FlashAfterExit(display.LogPath(), simDir.File("flash.bin")), firmware.Flash());
}

}  // namespace
