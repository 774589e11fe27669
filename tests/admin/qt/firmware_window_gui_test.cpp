// The firmware window with real widgets: its layout and texts, the file dialog, and that
// its controls drive the model and show its state, an upload to display-sim included.
// The reading, the upload's steps and their faults are the model's tests.
#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>

#include "tests/admin/qt/firmware_window_fixture.h"
#include "tests/support/display_sim_process.h"

using namespace gui_testing;
using namespace upload_testing;
using testing_support::DisplaySimProcess;
using testing_support::TempDir;

namespace {

class FirmwareWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { App(); }

  // A shown window whose main-window fields are `fields_`, read when an upload starts.
  std::unique_ptr<admin::FirmwareWindow> ShownForm() {
    admin::FirmwareWindowSetup setup;
    setup.connectionFields = [this] { return fields_; };
    setup.toolConfigPath = dir_.File("DisplayAdmin.conf");
    auto form = std::make_unique<admin::FirmwareWindow>(nullptr, std::move(setup));
    form->show();
    QApplication::processEvents();
    return form;
  }

  std::string WriteFirmware(const std::string& name, const std::string& bytes) {
    testing_support::WriteFile(dir_.File(name), bytes);
    return dir_.File(name);
  }

  // Picks the file through the button; the window is left as the reading leaves it.
  void Pick(admin::FirmwareWindow& form, const std::string& path) {
    dialogs_.Then(ChooseFile(path));
    QTest::mouseClick(Find<QPushButton>(&form, "selectFileButton"), Qt::LeftButton);
    ASSERT_EQ(dialogs_.Pending(), 0u);
  }

  void SerialFields(const std::string& port) {
    fields_ = {};
    fields_.comPortName = port;
    fields_.baudRate = std::to_string(kDisplaySpeed);
  }

  // The widgets once an upload has ended, whichever way.
  static void ExpectRestored(const admin::FirmwareWindow& form) {
    EXPECT_FALSE(form.Model().Uploading());
    EXPECT_TRUE(Find<QPushButton>(&form, "uploadButton")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(&form, "selectFileButton")->isEnabled());
    EXPECT_TRUE(Find<QLineEdit>(&form, "pathEdit")->isEnabled());
    EXPECT_TRUE(Find<QProgressBar>(&form, "progressBar")->isHidden());
    EXPECT_FALSE(form.LinkOpen());
  }

  TempDir dir_;
  FirmwareFixture firmware_;
  admin::ConnectionFieldTexts fields_;
  DialogScript dialogs_;
};

bool HaveDisplaySim() { return std::filesystem::exists(testing_support::BinDir() + "/display-sim"); }

TEST_F(FirmwareWindowTest, OpensWithItsTextsAndShowsTheModelsState) {
  auto form = ShownForm();
  const QObject* root = form.get();
  EXPECT_EQ(form->windowTitle(), Q("Обновление прошивки"));
  EXPECT_EQ(form->size(), QSize(636, 160));
  EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "the frame has a fixed size";
  EXPECT_EQ(Find<QLabel>(root, "pathLabel")->text(), Q("Путь к файлу с прошивкой (*.firmcd)"));
  EXPECT_EQ(Find<QPushButton>(root, "selectFileButton")->text(), Q("Выбрать файл"));
  EXPECT_EQ(Find<QPushButton>(root, "uploadButton")->text(), Q("Обновить прошивку"));
  EXPECT_EQ(Find<QCheckBox>(root, "fastProgrammingCheck")->text(), Q("Быстрое программирование"));
  EXPECT_EQ(Find<QPushButton>(root, "closeButton")->text(), Q("Закрыть"));
  EXPECT_FALSE(Find<QCheckBox>(root, "fastProgrammingCheck")->isChecked());
  auto* path = Find<QLineEdit>(root, "pathEdit");
  auto* error = Find<QLabel>(root, "errorLabel");
  auto* upload = Find<QPushButton>(root, "uploadButton");
  EXPECT_TRUE(path->isReadOnly());
  EXPECT_EQ(error->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_TRUE(error->isHidden());
  EXPECT_TRUE(Find<QProgressBar>(root, "progressBar")->isHidden());
  EXPECT_EQ(Find<QProgressBar>(root, "progressBar")->maximum(), 128);
  EXPECT_FALSE(upload->isEnabled());

  // A file accepted, then one refused: the path field, the red label and the button follow.
  const std::string good = WriteFirmware("fw.hex", firmware_.hexText);
  Pick(*form, good);
  EXPECT_TRUE(upload->isEnabled());
  EXPECT_EQ(path->text(), Q("Файл успешно загружен: ") + QString::fromStdString(good));
  Pick(*form, WriteFirmware("damaged.hex", ":0400000001020304F3\r\n:00000001FF\r\n"));
  EXPECT_FALSE(upload->isEnabled());
  EXPECT_TRUE(error->isVisible());
  EXPECT_EQ(error->text(), Q("Файл поврежден. Ошибка подчсета контрольной суммы: :0400000001020304F3"));
  EXPECT_EQ(path->text(), error->text());

  // Shown again: back to no file.
  form->hide();
  form->show();
  EXPECT_TRUE(path->text().isEmpty());
  EXPECT_FALSE(upload->isEnabled());
  EXPECT_TRUE(error->isHidden());
  EXPECT_TRUE(form->Model().Image().empty());
}

TEST_F(FirmwareWindowTest, FileDialogOffersBothKindsUnderOneDescription) {
  auto form = ShownForm();
  QStringList patterns;
  QString shown, name;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  dialogs_.Then([&](QDialog& d) {
    auto& dialog = static_cast<QFileDialog&>(d);
    name = dialog.objectName();
    mode = dialog.fileMode();
    if (auto* model = dialog.findChild<QFileSystemModel*>()) patterns = model->nameFilters();
    if (auto* combo = dialog.findChild<QComboBox*>("fileTypeCombo")) shown = combo->currentText();
    return int(QDialog::Rejected);
  });
  QTest::mouseClick(Find<QPushButton>(form.get(), "selectFileButton"), Qt::LeftButton);
  EXPECT_EQ(name, "firmwareFileDialog");
  EXPECT_EQ(shown, Q("Tablix прошивка (*.firmcd)"));
  EXPECT_EQ(patterns, QStringList({"*.firmcd", "*.hex"}));
  EXPECT_EQ(mode, QFileDialog::ExistingFile);
}

TEST_F(FirmwareWindowTest, DoubleClickOnThePathFieldPicksAFile) {
  auto form = ShownForm();
  const std::string path = WriteFirmware("fw.hex", firmware_.hexText);
  dialogs_.Then(ChooseFile(path));
  QTest::mouseDClick(Find<QLineEdit>(form.get(), "pathEdit"), Qt::LeftButton);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].objectName, "firmwareFileDialog");
  EXPECT_TRUE(Find<QPushButton>(form.get(), "uploadButton")->isEnabled());
}

TEST_F(FirmwareWindowTest, FastUploadShowsItsProgressWithTheControlsLocked) {
  if (!HaveDisplaySim()) GTEST_SKIP() << "display-sim not built";
  TempDir simDir;
  const auto displaySim = DisplayWithLoader(simDir);
  auto& display = *displaySim;
  ASSERT_TRUE(display.Started());
  SerialFields(display.Address());
  auto form = ShownForm();
  const QObject* root = form.get();
  Pick(*form, WriteFirmware("fw.hex", firmware_.hexText));
  Find<QCheckBox>(root, "fastProgrammingCheck")->setChecked(true);
  EXPECT_TRUE(form->Model().FastProgramming());

  auto* bar = Find<QProgressBar>(root, "progressBar");
  std::vector<int> progress;
  bool controlsLocked = true;
  QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
    progress.push_back(value);
    controlsLocked = controlsLocked && !Find<QPushButton>(root, "uploadButton")->isEnabled() &&
                     !Find<QPushButton>(root, "selectFileButton")->isEnabled() &&
                     !Find<QLineEdit>(root, "pathEdit")->isEnabled();
  });
  bool barShownDuringTheUpload = false;
  QTimer::singleShot(0, form.get(), [&] { barShownDuringTheUpload = bar->isVisible(); });
  dialogs_.Button(QMessageBox::Ok);
  QTest::mouseClick(Find<QPushButton>(root, "uploadButton"), Qt::LeftButton);

  ASSERT_EQ(dialogs_.shown.size(), 2u);
  EXPECT_EQ(dialogs_.shown[1].text, Q("Прошивку успешно загружено."));
  EXPECT_EQ(dialogs_.shown[1].icon, QMessageBox::Information);
  EXPECT_EQ(dialogs_.shown[1].buttons, QMessageBox::Ok);
  EXPECT_TRUE(controlsLocked);
  EXPECT_TRUE(barShownDuringTheUpload);
  ASSERT_EQ(progress.size(), 129u) << "0 at the start, 1 after the identification, then one per block";
  for (size_t i = 0; i < progress.size(); ++i) EXPECT_EQ(progress[i], static_cast<int>(i));
  ExpectRestored(*form);
  EXPECT_TRUE(Find<QLabel>(root, "errorLabel")->isHidden());
  EXPECT_EQ(FlashAfterExit(display.LogPath(), simDir.File("flash.bin")), firmware_.Flash());
}

// A close asked for while the upload runs (the close button, or the close box) waits for
// its end; the upload is not cut short.
TEST_F(FirmwareWindowTest, CloseDuringTheUploadTakesEffectWhenItEnds) {
  {
    // Without an upload the close button closes at once, with the cancel result.
    auto idle = ShownForm();
    QTest::mouseClick(Find<QPushButton>(idle.get(), "closeButton"), Qt::LeftButton);
    EXPECT_FALSE(idle->isVisible());
    EXPECT_EQ(idle->result(), QDialog::Rejected);
  }
  if (!HaveDisplaySim()) GTEST_SKIP() << "display-sim not built";
  const std::function<void(admin::FirmwareWindow&)> closers[] = {
      [](admin::FirmwareWindow& f) { QTest::mouseClick(Find<QPushButton>(&f, "closeButton"), Qt::LeftButton); },
      [](admin::FirmwareWindow& f) { f.close(); },
  };
  for (const auto& closeNow : closers) {
    TempDir simDir;
    const auto displaySim = DisplayWithLoader(simDir);
    auto& display = *displaySim;
    ASSERT_TRUE(display.Started());
    SerialFields(display.Address());
    auto form = ShownForm();
    Pick(*form, WriteFirmware("fw.hex", firmware_.hexText));
    Find<QCheckBox>(form.get(), "fastProgrammingCheck")->setChecked(true);
    QSignalSpy finished(form.get(), &QDialog::finished);

    bool stillOpen = false;
    QTimer::singleShot(0, form.get(), [&] {
      closeNow(*form);
      stillOpen = form->isVisible() && form->Model().Uploading();
    });
    dialogs_.Button(QMessageBox::Ok);
    QTest::mouseClick(Find<QPushButton>(form.get(), "uploadButton"), Qt::LeftButton);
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
