// The firmware window model: picking and reading a file, the state of the controls, and
// uploads to display-sim's loader on a pseudo-terminal and through converter-sim.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>

#include "admin/core/firmware/image_encoder.h"
#include "admin/core/firmware_window_model.h"
#include "tests/admin/core/firmware_fixture.h"
#include "tests/admin/core/main_window_model_fixture.h"
#include "tests/support/display_sim_process.h"

using namespace firmware_testing;
using model_testing::ScriptedBoxes;
using model_testing::ShownBox;
using testing_support::DisplaySimProcess;
using testing_support::TempDir;

namespace {

// The window's state each time the model asked to show it.
struct Snapshot {
  std::string path;
  bool errorShown;
  std::string error;
  bool uploadEnabled, fileControlsEnabled, progressShown;
  int progress;
};

class RecordingFirmwareWindow : public admin::FirmwareWindowView {
 public:
  admin::FirmwareWindowModel* model = nullptr;

  void ShowState() override {
    states.push_back({model->PathText(), model->ErrorShown(), model->ErrorText(), model->UploadEnabled(),
                      model->FileControlsEnabled(), model->ProgressShown(), model->Progress()});
  }
  void ProcessPendingEvents() override {
    ++eventsProcessed;
    if (duringEvents) std::exchange(duringEvents, nullptr)();
  }
  std::optional<std::string> ChooseFile() override {
    ++dialogsShown;
    if (files.empty()) {
      ADD_FAILURE() << "the file dialog came up unexpectedly";
      return std::nullopt;
    }
    auto file = files.front();
    files.pop_front();
    return file;
  }
  void Close() override { ++closed; }

  std::vector<Snapshot> states;
  std::deque<std::optional<std::string>> files;  // nothing: the dialog is cancelled
  std::function<void()> duringEvents;             // runs once, at the next event processing
  int eventsProcessed = 0, dialogsShown = 0, closed = 0;
};

class FirmwareModelTest : public ::testing::Test {
 protected:
  // A shown window whose main-window fields are `fields_`, read when an upload starts.
  admin::FirmwareWindowModel& Shown() {
    admin::FirmwareWindowSetup setup;
    setup.connectionFields = [this] { return fields_; };
    setup.toolConfigPath = dir_.File("DisplayAdmin.conf");
    view_ = std::make_unique<RecordingFirmwareWindow>();
    model_ = std::make_unique<admin::FirmwareWindowModel>(setup, *view_, boxes_, link_);
    view_->model = model_.get();
    model_->Shown();
    return *model_;
  }

  std::string WriteFirmware(const std::string& name, const std::string& bytes) {
    testing_support::WriteFile(dir_.File(name), bytes);
    return dir_.File(name);
  }
  void WriteToolConfig() {
    testing_support::WriteFile(dir_.File("DisplayAdmin.conf"), std::string("[firmware]\r\nFileKey=") + kKeyHex + "\r\n");
  }
  void Pick(const std::string& path) {
    view_->files.push_back(path);
    model_->SelectFile();
    ASSERT_TRUE(view_->files.empty());
  }
  void SerialFields(const std::string& port) {
    fields_ = {};
    fields_.comPortName = port;
    fields_.baudRate = std::to_string(kDisplaySpeed);
    fields_.tcpPort = "not used on a serial port";
  }

  // The window's state once an upload has ended, whichever way.
  void ExpectRestored() const {
    EXPECT_FALSE(model_->Uploading());
    EXPECT_TRUE(model_->UploadEnabled());
    EXPECT_TRUE(model_->FileControlsEnabled());
    EXPECT_FALSE(model_->ProgressShown());
    EXPECT_FALSE(link_.HasLink());
  }

  TempDir dir_;
  FirmwareFixture firmware_;
  admin::ConnectionFieldTexts fields_;
  ScriptedBoxes boxes_;
  admin::firmware::ZetlcLink link_;
  std::unique_ptr<RecordingFirmwareWindow> view_;
  std::unique_ptr<admin::FirmwareWindowModel> model_;
};

bool HaveStandIns() {
  return std::filesystem::exists(testing_support::BinDir() + "/display-sim") &&
         std::filesystem::exists(testing_support::BinDir() + "/converter-sim");
}

TEST_F(FirmwareModelTest, OpensWithNothingToUploadAndSoDoesEveryShowing) {
  auto& m = Shown();
  EXPECT_EQ(m.PathText(), "");
  EXPECT_FALSE(m.ErrorShown());
  EXPECT_FALSE(m.UploadEnabled());
  EXPECT_TRUE(m.FileControlsEnabled());
  EXPECT_FALSE(m.ProgressShown());
  EXPECT_FALSE(m.FastProgramming());
  // An upload cannot start without a file.
  m.Upload();
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_FALSE(m.Uploading());

  Pick(WriteFirmware("fw.hex", firmware_.hexText));
  ASSERT_TRUE(m.UploadEnabled());
  m.Shown();
  EXPECT_EQ(m.PathText(), "");
  EXPECT_FALSE(m.UploadEnabled());
  EXPECT_TRUE(m.Image().empty());
}

TEST_F(FirmwareModelTest, TheReadingSaysSoBeforeItStarts) {
  auto& m = Shown();
  const std::string path = WriteFirmware("fw.hex", firmware_.hexText);
  view_->states.clear();
  std::string shownWhileReading;
  view_->duringEvents = [&] { shownWhileReading = view_->states.back().path; };
  Pick(path);
  EXPECT_EQ(shownWhileReading, "Идет тестирование и обработка файла");
  EXPECT_EQ(view_->states.back().path, "Файл успешно загружен: " + path);
  EXPECT_EQ(m.Image(), firmware_.image);
}

TEST_F(FirmwareModelTest, CancellingTheDialogKeepsWhatWasRead) {
  auto& m = Shown();
  const std::string path = WriteFirmware("fw.hex", firmware_.hexText);
  Pick(path);
  view_->files.push_back(std::nullopt);
  m.SelectFile();
  EXPECT_TRUE(m.UploadEnabled());
  EXPECT_EQ(m.Image(), firmware_.image);
  EXPECT_EQ(m.PathText(), "Файл успешно загружен: " + path);
}

// Every case follows an accepted file, so a refusal must also take the upload back.
TEST_F(FirmwareModelTest, FilesAcceptedAndRefused) {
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
    auto& m = Shown();
    Pick(WriteFirmware("good.hex", firmware_.hexText));
    ASSERT_TRUE(m.UploadEnabled());

    const std::string path = WriteFirmware(c.name, c.bytes);
    Pick(path);
    EXPECT_EQ(m.UploadEnabled(), c.accepted);
    EXPECT_EQ(m.ErrorShown(), !c.accepted);
    if (c.accepted) {
      EXPECT_EQ(m.PathText(), "Файл успешно загружен: " + path);
      EXPECT_EQ(m.Image(), firmware_.image);
    } else {
      // The same message in the red label and in the path field.
      EXPECT_EQ(m.PathText(), m.ErrorText());
      if (!c.message.empty()) {
        EXPECT_EQ(m.ErrorText(), c.message);
      }
    }
    EXPECT_TRUE(boxes_.shown.empty());
  }
}

TEST_F(FirmwareModelTest, MissingKeyIsNamedWithTheConfigurationFile) {
  auto& m = Shown();
  Pick(WriteFirmware("fw.firmcd", "AAAA"));
  EXPECT_TRUE(m.ErrorShown());
  EXPECT_NE(m.ErrorText().find(dir_.File("DisplayAdmin.conf")), std::string::npos) << m.ErrorText();
  EXPECT_NE(m.ErrorText().find("FileKey"), std::string::npos);
  EXPECT_FALSE(m.UploadEnabled());
}

TEST_F(FirmwareModelTest, FileGoneBeforeTheReadingShowsTheSystemsError) {
  auto& m = Shown();
  Pick(WriteFirmware("fw.hex", firmware_.hexText));
  Pick(dir_.File("removed.hex"));
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].kind, ShownBox::Kind::Error);
  EXPECT_FALSE(boxes_.shown[0].text.empty());
  EXPECT_EQ(m.PathText(), "Идет тестирование и обработка файла");
  EXPECT_FALSE(m.UploadEnabled());
  EXPECT_FALSE(m.ErrorShown());
}

TEST_F(FirmwareModelTest, FastUploadOnASerialPortWritesTheImageIntoTheFlash) {
  if (!HaveStandIns()) GTEST_SKIP() << "stand-ins not built";
  TempDir simDir;
  const auto displaySim = DisplayWithLoader(simDir);
  auto& display = *displaySim;
  ASSERT_TRUE(display.Started());
  // The name as the port list gives it, with the Windows device prefix.
  SerialFields("\\\\.\\" + display.Address());
  auto& m = Shown();
  Pick(WriteFirmware("fw.hex", firmware_.hexText));
  m.SetFastProgramming(true);
  view_->states.clear();
  m.Upload();

  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "Прошивку успешно загружено.");
  EXPECT_EQ(boxes_.shown[0].kind, ShownBox::Kind::Information);
  // The progress as the window showed it: 0 at the start, 1 after the identification,
  // then one per block, every step with the controls locked and the bar shown.
  std::vector<int> progress;
  for (size_t i = 0; i + 1 < view_->states.size(); ++i) {
    const Snapshot& s = view_->states[i];
    EXPECT_FALSE(s.uploadEnabled || s.fileControlsEnabled || s.errorShown) << i;
    EXPECT_TRUE(s.progressShown) << i;
    if (progress.empty() || progress.back() != s.progress) progress.push_back(s.progress);
  }
  ASSERT_EQ(progress.size(), 129u);
  for (size_t i = 0; i < progress.size(); ++i) EXPECT_EQ(progress[i], static_cast<int>(i));
  EXPECT_GE(view_->eventsProcessed, 129);
  ExpectRestored();
  EXPECT_FALSE(view_->states.back().progressShown);
  EXPECT_FALSE(m.ErrorShown());
  EXPECT_EQ(FlashAfterExit(display.LogPath(), simDir.File("flash.bin")), firmware_.Flash());
  EXPECT_TRUE(DeviceIsFree(display.Address()));
}

TEST_F(FirmwareModelTest, FastUploadThroughAConverterUsesTheHostAndPortFields) {
  if (!HaveStandIns()) GTEST_SKIP() << "stand-ins not built";
  TempDir simDir;
  testing_support::StandInProcess converter(
      "converter-sim", {"--port", "0", "--baud", std::to_string(kDisplaySpeed), "--log", simDir.File("converter.log"),
                        "--flash-dump", simDir.File("flash.bin")});
  ASSERT_TRUE(converter.Started());
  fields_.linkKind = settings_ini::LinkKind::Tcp;
  fields_.host = "127.0.0.1";
  fields_.tcpPort = std::to_string(converter.Port());
  fields_.baudRate = std::to_string(kDisplaySpeed);
  fields_.comPortName = "/dev/null";  // not used over TCP
  auto& m = Shown();
  Pick(WriteFirmware("fw.hex", firmware_.hexText));
  m.SetFastProgramming(true);
  m.Upload();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "Прошивку успешно загружено.");
  ExpectRestored();
  EXPECT_EQ(FlashAfterExit(simDir.File("converter.log"), simDir.File("flash.bin")), firmware_.Flash());
}

TEST_F(FirmwareModelTest, FailingStepShowsItsMessageAndRestoresTheWindow) {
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
    auto& m = Shown();
    const std::string path = WriteFirmware("fw.hex", firmware_.hexText);
    Pick(path);
    m.SetFastProgramming(true);
    m.Upload();
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_TRUE(m.ErrorShown());
    EXPECT_EQ(m.ErrorText(), c.message) << display.LogText();
    EXPECT_EQ(m.PathText(), "Файл успешно загружен: " + path);
    ExpectRestored();
    EXPECT_TRUE(DeviceIsFree(display.Address()));

    if (!c.everyTime) continue;
    // The image stays: a second upload starts again and hides the old message at once.
    view_->states.clear();
    m.Upload();
    ASSERT_FALSE(view_->states.empty());
    EXPECT_FALSE(view_->states.front().errorShown);
    EXPECT_EQ(m.ErrorText(), c.message);
  }
}

TEST_F(FirmwareModelTest, NumberThatDoesNotConvertShowsTheErrorBoxAndRestoresTheWindow) {
  struct Case {
    settings_ini::LinkKind linkKind;
    const char* baudRate;
    const char* tcpPort;
    const char* refused;
  } cases[] = {
      {settings_ini::LinkKind::Serial, "96OO", "x", "96OO"},   // a serial port: the port field is not read
      {settings_ini::LinkKind::Tcp, "4800", "2O108", "2O108"},  // over TCP the port comes first
      {settings_ini::LinkKind::Tcp, "", "20108", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused);
    TempDir linkDir;
    fields_ = {c.linkKind, linkDir.File("no-port"), c.baudRate, "127.0.0.1", c.tcpPort};
    auto& m = Shown();
    Pick(WriteFirmware("fw.hex", firmware_.hexText));
    boxes_.shown.clear();
    m.Upload();
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].kind, ShownBox::Kind::Error);
    EXPECT_EQ(boxes_.shown[0].text, std::string("\"") + c.refused + "\" не является целым числом");
    EXPECT_FALSE(m.ErrorShown());
    ExpectRestored();
  }
}

// A close asked for while a file is read or an upload runs waits for its end; the work is
// not cut short, and the window closes once, with the cancel result.
TEST_F(FirmwareModelTest, CloseWhileBusyTakesEffectWhenTheWorkEnds) {
  auto& m = Shown();
  EXPECT_TRUE(m.CloseRequested()) << "idle: closes at once";
  EXPECT_EQ(view_->closed, 0);

  const std::string path = WriteFirmware("fw.hex", firmware_.hexText);
  bool refusedWhileReading = false;
  view_->duringEvents = [&] { refusedWhileReading = !m.CloseRequested(); };
  Pick(path);
  EXPECT_TRUE(refusedWhileReading);
  EXPECT_EQ(view_->closed, 1);
  EXPECT_EQ(m.Image(), firmware_.image) << "the reading went on to its end";

  if (!HaveStandIns()) GTEST_SKIP() << "stand-ins not built";
  TempDir simDir;
  const auto displaySim = DisplayWithLoader(simDir);
  auto& display = *displaySim;
  ASSERT_TRUE(display.Started());
  SerialFields(display.Address());
  m.SetFastProgramming(true);
  bool refusedWhileUploading = false;
  view_->duringEvents = [&] { refusedWhileUploading = !m.CloseRequested() && m.Uploading(); };
  m.Upload();
  EXPECT_TRUE(refusedWhileUploading);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "Прошивку успешно загружено.");
  EXPECT_EQ(view_->closed, 2);
  ExpectRestored();
  EXPECT_EQ(FlashAfterExit(display.LogPath(), simDir.File("flash.bin")), firmware_.Flash());
}

}  // namespace
