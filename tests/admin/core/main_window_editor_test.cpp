// The display list editor of the main window model: rows, the record editor's fields and
// what each change does, the loading guard, add, remove and the save.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/admin/core/main_window_model_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_user.h"
#include "tests/support/unusual_files.h"

using namespace model_testing;
using Kind = ShownBox::Kind;
using Strings = std::vector<std::string>;

namespace {

class EditorModelTest : public MainWindowModelTest {};

TEST_F(EditorModelTest, MissingFileShowsTheRedHintAndTheFirstAddIsNumberOne) {
  auto& m = Shown();
  EXPECT_EQ(m.Displays().Rows(), 0);
  EXPECT_FALSE(m.PagesShown());
  EXPECT_EQ(m.HintText(), "Добавьте Индикатор в список слева");
  EXPECT_FALSE(m.Unsaved());

  m.AddDisplay();
  ASSERT_EQ(m.Displays().Rows(), 1);
  EXPECT_EQ(RowNumbers(m), Strings{"1"});
  EXPECT_EQ(m.SelectedRow(), 0);
  EXPECT_TRUE(m.PagesShown());
  EXPECT_EQ(m.HintText(), "");
  EXPECT_EQ(view_->listFocused, 1);
  const admin::EditorFields& f = m.Editor();
  EXPECT_EQ(f.numText, "1");
  EXPECT_EQ(f.baudRateText, "9600");
  EXPECT_EQ(f.tcpPortText, "20108");
  EXPECT_EQ(f.comPortName, "COM1");
  EXPECT_EQ(f.host, "192.168.0.200");
  EXPECT_TRUE(f.keepConnection);
  EXPECT_EQ(f.linkKind, settings_ini::LinkKind::Serial);
  EXPECT_TRUE(f.wrapByLines);
  EXPECT_EQ(f.modelIndex, 0);
  EXPECT_TRUE(m.SerialFieldsEnabled());
  EXPECT_TRUE(m.Unsaved());
  // Filling the controls from the new record is no edit of it, though the controls echo.
  EXPECT_TRUE(view_->loadingWhileEditorShown);
  EXPECT_FALSE(m.Loading());
  EXPECT_EQ(m.Displays().Record(0).fComBaudRate, 9600);
}

TEST_F(EditorModelTest, ANewDisplayProposesTheSystemsFirstSerialPortInTheEditor) {
  firstSerialPort_ = "/dev/serial/by-id/usb-Prolific_PL2303-if00-port0";
  auto& m = Shown();
  m.AddDisplay();
  EXPECT_EQ(m.Editor().comPortName, *firstSerialPort_);
  ASSERT_TRUE(m.SaveSettings());
  EXPECT_NE(ReadSettings().find("fComPortName=" + *firstSerialPort_ + "\r\n"), std::string::npos) << ReadSettings();
}

TEST_F(EditorModelTest, FillingTheEditorIsNoEditEvenWhereAFieldWouldNotBeTakenBack) {
  // A model outside the list and a flag that is not 1: an apply would change both.
  WriteSettings(Section(0, 7, "fType=3\r\nfIsComPort=2\r\n") + Section(1, 8));
  auto& m = Shown();
  ASSERT_EQ(m.Editor().modelIndex, -1);
  m.SelectRow(1);
  m.SelectRow(0);
  EXPECT_FALSE(m.Unsaved());
  EXPECT_EQ(m.Displays().Record(0).fType, 3);
  EXPECT_EQ(m.Displays().Record(0).fIsComPort, 2);
  EXPECT_GE(view_->editorShown, 3);
  EXPECT_TRUE(view_->loadingWhileEditorShown);
}

TEST_F(EditorModelTest, SaveWritesOneBatchErasesTheRestAndLeavesOtherValues) {
  const std::string foreign = "; a comment\r\n[GLOBALP]\r\nPN1=\r\nSONTOP=1\r\n[Other]\r\nk=v\r\n[VORLANCD101]\r\nfNum=77\r\n";
  // A gap after section 0: section 2 is not loaded, and the save removes it.
  WriteSettings(foreign + Section(0, 5) + Section(2, 6));
  auto& m = Shown();
  ASSERT_EQ(m.Displays().Rows(), 1);
  const int reloads = Vr1Counter::calls;

  EXPECT_TRUE(m.SaveSettings());
  EXPECT_EQ(Vr1Counter::calls, reloads + 1);
  EXPECT_FALSE(m.Unsaved());
  const std::string saved = ReadSettings();
  EXPECT_EQ(saved.rfind("; a comment\r\n[GLOBALP]\r\nPN1=\r\nSONTOP=1\r\nActivSeen=0\r\n[Other]\r\nk=v\r\n[VORLANCD101]\r\nfNum=77\r\n", 0),
            0u)
      << saved;
  EXPECT_NE(saved.find("[VORLANCD0]\r\nfNum=5\r\nfComPortName=/dev/vorlan-missing\r\nfType=0\r\nfIsComPort=1\r\n"),
            std::string::npos)
      << saved;
  EXPECT_EQ(saved.find("VORLANCD2"), std::string::npos) << saved;
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(EditorModelTest, OneHundredAndOneSectionsLoadAndAddDoesNothing) {
  std::string file;
  for (int i = 0; i <= 100; ++i) file += Section(i, i + 1);
  WriteSettings(file);
  auto& m = Shown();
  ASSERT_EQ(m.Displays().Rows(), 101);
  m.AddDisplay();
  EXPECT_EQ(m.Displays().Rows(), 101);
  EXPECT_FALSE(m.Unsaved());
  m.SaveSettings();
  EXPECT_NE(ReadSettings().find("[VORLANCD100]\r\nfNum=101\r\n"), std::string::npos);
}

TEST_F(EditorModelTest, SerialFlagTwoShowsTheSerialPortAndBecomesOneWhenApplied) {
  WriteSettings(Section(0, 1, "fIsComPort=2\r\n"));
  auto& m = Shown();
  EXPECT_EQ(m.Editor().linkKind, settings_ini::LinkKind::Serial);
  EXPECT_TRUE(m.SerialFieldsEnabled());
  m.SaveSettings();  // applied by the save itself
  EXPECT_NE(ReadSettings().find("fIsComPort=1\r\n"), std::string::npos) << ReadSettings();
}

// Every field of the editor goes into the selected record at once, and marks it unsaved.
TEST_F(EditorModelTest, EveryFieldIsAppliedAtOnce) {
  WriteSettings(Section(0, 1) + Section(1, 2, "fType=3\r\n"));
  using M = admin::MainWindowModel;
  struct Case {
    const char* name;
    std::function<void(M&)> edit;
    std::function<bool(const admin::TVesInfo&)> applied;
  } cases[] = {
      {"number", [](M& m) { m.EditNumber("42"); }, [](const admin::TVesInfo& r) { return r.fNum == 42; }},
      {"model", [](M& m) { m.ChooseModel(0); }, [](const admin::TVesInfo& r) { return r.fType == 0; }},
      {"Ethernet", [](M& m) { m.ChooseLinkKind(settings_ini::LinkKind::Tcp); },
       [](const admin::TVesInfo& r) { return r.fIsComPort == 0; }},
      {"serial port", [](M& m) { m.EditSerialPort("\\\\.\\COM3"); },
       [](const admin::TVesInfo& r) { return r.fComPortName == "\\\\.\\COM3"; }},
      {"host", [](M& m) { m.EditHost("127.0.0.1"); }, [](const admin::TVesInfo& r) { return r.fHost == "127.0.0.1"; }},
      {"speed", [](M& m) { m.EditBaudRate("$2580"); }, [](const admin::TVesInfo& r) { return r.fComBaudRate == 9600; }},
      {"TCP port", [](M& m) { m.EditTcpPort("20109"); }, [](const admin::TVesInfo& r) { return r.fTCPPort == 20109; }},
      {"keep", [](M& m) { m.SetKeepConnection(true); }, [](const admin::TVesInfo& r) { return r.fLeaveConnect == 1; }},
      {"wrapping", [](M& m) { m.ChooseWrapByLines(false); }, [](const admin::TVesInfo& r) { return r.fTypeWork == 0; }},
  };
  for (const Case& c : cases) {
    auto& m = Shown();
    m.SelectRow(1);
    ASSERT_FALSE(m.Unsaved());
    c.edit(m);
    EXPECT_TRUE(c.applied(m.Displays().Record(1))) << c.name;
    EXPECT_TRUE(m.Unsaved()) << c.name;
    EXPECT_EQ(m.Displays().Record(0).fNum, 1) << c.name << ": only the selected record";
  }
  // The Ethernet choice switches the fields.
  auto& m = Shown();
  const int before = view_->connectionKindShown;
  m.ChooseLinkKind(settings_ini::LinkKind::Tcp);
  EXPECT_FALSE(m.SerialFieldsEnabled());
  EXPECT_EQ(view_->connectionKindShown, before + 1);
  EXPECT_EQ(m.ConnectionFields().linkKind, settings_ini::LinkKind::Tcp);
}

TEST_F(EditorModelTest, RemovalKeepsTheOtherNumbersAndTheSaveErasesTheLastSection) {
  WriteSettings(Section(0, 1) + Section(1, 2) + Section(2, 3));
  auto& m = Shown();
  m.SelectRow(1);
  m.RemoveDisplay();
  EXPECT_EQ(RowNumbers(m), (Strings{"1", "3"}));
  EXPECT_EQ(m.SelectedRow(), -1);
  EXPECT_FALSE(m.PagesShown());
  EXPECT_EQ(m.HintText(), "Выберите Индикатор в списке слева");
  EXPECT_TRUE(m.Unsaved());

  // Nothing selected: remove does nothing.
  m.RemoveDisplay();
  EXPECT_EQ(m.Displays().Rows(), 2);

  m.SaveSettings();
  const std::string saved = ReadSettings();
  EXPECT_NE(saved.find("[VORLANCD1]\r\nfNum=3\r\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("VORLANCD2"), std::string::npos) << saved;

  m.AddDisplay();
  EXPECT_EQ(RowNumbers(m), (Strings{"1", "3", "4"}));
}

TEST_F(EditorModelTest, TypingANumberChangesTheRowAtEachKeystroke) {
  WriteSettings(Section(0, 1));
  auto& m = Shown();
  m.EditNumber("");
  EXPECT_EQ(RowNumbers(m), Strings{"1"});  // an empty field keeps the number
  Strings seen;
  view_->rowShown.clear();
  for (const char* typed : {"4", "42", "420", "4207"}) {
    m.EditNumber(typed);
    seen.push_back(m.Displays().RowNumberText(0));
  }
  EXPECT_EQ(seen, (Strings{"4", "42", "420", "4207"}));
  EXPECT_EQ(view_->rowShown, (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(EditorModelTest, ANumberThatDoesNotConvertShowsAnErrorAndStopsTheSave) {
  WriteSettings(Section(0, 1, "fComBaudRate=4800\r\nfTCPPort=20108\r\n"));
  auto& m = Shown();
  m.EditBaudRate("4800x");
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "\"4800x\" не является целым числом");
  EXPECT_EQ(boxes_.shown[0].kind, Kind::Error);
  EXPECT_TRUE(m.Unsaved());

  const std::string before = ReadSettings();
  EXPECT_FALSE(m.SaveSettings());
  EXPECT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(ReadSettings(), before);
  EXPECT_TRUE(m.Unsaved());
}

TEST_F(EditorModelTest, AFailedWriteNamesTheFileKeepsTheFlagAndSkipsTheReload) {
  testing_support::TempDir dir;
  const std::string path = dir.File("gone/settings.ini");  // its directory does not exist
  auto& m = Shown(path);
  m.AddDisplay();
  m.EditSerialPort("/dev/vorlan-missing");
  const int reloads = Vr1Counter::calls;

  EXPECT_FALSE(m.SaveSettings());
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text.rfind("Ошибка записи в файл \"" + path + "\": ", 0), 0u) << boxes_.shown[0].text;
  EXPECT_TRUE(m.Unsaved());
  EXPECT_EQ(Vr1Counter::calls, reloads);

  // Closing with "Yes" tries to save, fails, and keeps the window and the edits.
  boxes_.answers = {admin::MessageBoxes::Answer::Yes};
  EXPECT_FALSE(m.CloseRequested());
  EXPECT_EQ(m.Displays().Rows(), 1);
  boxes_.answers = {admin::MessageBoxes::Answer::No};
  EXPECT_TRUE(m.CloseRequested());
}

// As the Debian package installs it: settings.ini beside the program is a link into a data
// directory of mode 2775 whose group may save. A technician outside that group is told the
// file the save replaces, the system's reason and the group to join.
TEST_F(EditorModelTest, AFailedSaveNamesTheRealFileAndTheGroupThatMaySave) {
  testing_support::TestUser user;
  if (!user.Ok()) GTEST_SKIP() << user.Why();
  testing_support::TempDir data;
  const std::string real = data.File("settings.ini");
  testing_support::WriteFile(real, Section(0, 5));
  ASSERT_EQ(chmod(real.c_str(), 0664), 0);
  ASSERT_EQ(chmod(data.Path().c_str(), 02775), 0);
  ASSERT_EQ(chmod(driver_.Directory().c_str(), 0755), 0);
  std::filesystem::create_symlink(real, SettingsPath());
  auto& m = Shown();
  m.EditNumber("6");

  std::string text;
  const int saved = user.RunAs(
      [&](std::string& shown) {
        const bool ok = m.SaveSettings();
        if (!boxes_.shown.empty()) shown = boxes_.shown.back().text;
        return ok ? 0 : 1;
      },
      text);
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(text, "Ошибка записи в файл \"" + real +
                      "\": Permission denied: добавьте пользователя в группу root («usermod -aG root ПОЛЬЗОВАТЕЛЬ», затем "
                      "войдите заново)");
  EXPECT_EQ(ReadSettings(), Section(0, 5)) << "the old file stays whole";
}

TEST_F(EditorModelTest, ASettingsFileThatCannotBeReadIsNamedAndNeverSavedOver) {
  for (const auto& c : testing_support::UnusualFiles(platform::kMaxProfileFileSize)) {
    testing_support::TempDir dir;
    const std::string path = dir.File("settings.ini");
    c.make(path);
    const auto kind = std::filesystem::symlink_status(path).type();
    const bool regular = kind == std::filesystem::file_type::regular;
    const std::string before = regular ? testing_support::ReadFile(path) : "";
    boxes_.shown.clear();
    // A reader that blocks ends the test here instead of hanging it.
    alarm(20);
    auto& m = Shown(path);
    m.AddDisplay();
    EXPECT_FALSE(m.SaveSettings()) << c.name;
    alarm(0);
    // Read when the window is made and again when it is shown, then the save: each time
    // the message names the file and says why; the save names where a link leads.
    ASSERT_EQ(boxes_.shown.size(), 3u) << c.name;
    const std::string saved = kind == std::filesystem::file_type::symlink ? std::filesystem::read_symlink(path).string() : path;
    for (size_t i = 0; i < boxes_.shown.size(); ++i) {
      const std::string& text = boxes_.shown[i].text;
      EXPECT_NE(text.find("\"" + (i < 2 ? path : saved) + "\""), std::string::npos) << text;
      EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
    EXPECT_TRUE(m.Unsaved()) << c.name;
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), kind) << c.name << ": saved over it";
    if (regular) {
      EXPECT_EQ(testing_support::ReadFile(path), before) << c.name << ": saved over it";
    }
    boxes_.answers = {admin::MessageBoxes::Answer::No};
    EXPECT_TRUE(m.CloseRequested());
  }
}

TEST_F(EditorModelTest, PortListOffersWhatTheSystemKnows) {
  WriteSettings(Section(0, 1));
  auto& m = Shown();
  serialPorts_ = Strings{"\\\\.\\COM10", "\\\\.\\COM2"};
  EXPECT_EQ(m.SerialPortItems(), serialPorts_);
  serialPorts_.reset();  // the system's list cannot be read: the list keeps what it has
  EXPECT_FALSE(m.SerialPortItems().has_value());
  EXPECT_FALSE(m.Unsaved());
}

// The host field takes the address the search window hands back on OK, and only that.
TEST_F(EditorModelTest, TheSearchWindowsAddressBecomesTheHost) {
  WriteSettings(Section(0, 1, "fIsComPort=0\r\nfHost=127.0.0.1\r\nfTCPPort=20109\r\n"));
  struct Case {
    std::optional<std::string> answer;
    std::string host;
    bool unsaved;
  } cases[] = {
      {"10.250.0.20", "10.250.0.20", true},
      {"", "", true},
      {std::nullopt, "127.0.0.1", false},    // cancelled
      {"127.0.0.1", "127.0.0.1", false},     // the same text is no change of the field
  };
  for (const Case& c : cases) {
    auto& m = Shown();
    view_->searchAnswer = c.answer;
    m.ChooseHostFromSearch();
    EXPECT_EQ(view_->searchesRun, 1);
    EXPECT_EQ(m.Editor().host, c.host);
    EXPECT_EQ(m.Displays().Record(0).fHost, c.host);
    EXPECT_EQ(m.Unsaved(), c.unsaved) << c.host;
    EXPECT_EQ(m.Displays().Record(0).fTCPPort, 20109);
  }
}

TEST_F(EditorModelTest, FirmwareWindowOpensAfterASaveAndNotAfterAFailedOne) {
  // Nothing edited, and the file lacks GLOBALP: only a save writes it.
  WriteSettings(Section(0, 3));
  auto& m = Shown();
  std::string whenOpened;
  view_->insideFirmwareWindow = [&] { whenOpened = ReadSettings(); };
  const int reloads = Vr1Counter::calls;
  m.OpenFirmwareWindow();
  EXPECT_EQ(view_->firmwareWindowsRun, 1);
  EXPECT_NE(whenOpened.find("[GLOBALP]"), std::string::npos) << whenOpened;
  EXPECT_EQ(Vr1Counter::calls, reloads + 1);

  m.EditBaudRate("96OO");
  m.OpenFirmwareWindow();
  EXPECT_EQ(view_->firmwareWindowsRun, 1);
  ASSERT_EQ(boxes_.shown.size(), 2u) << "the error of the edit, then the same of the save";
  for (const ShownBox& b : boxes_.shown) EXPECT_EQ(b.kind, Kind::Error);
}

// The firmware upload reads the connection fields as they stand, the Ethernet choice too.
TEST_F(EditorModelTest, ConnectionFieldsForTheUpload) {
  WriteSettings(Section(0, 1, "fComBaudRate=19200\r\nfHost=10.0.0.7\r\nfTCPPort=20110\r\n"));
  auto& m = Shown();
  admin::ConnectionFieldTexts f = m.ConnectionFields();
  EXPECT_EQ(f.linkKind, settings_ini::LinkKind::Serial);
  EXPECT_EQ(f.comPortName, "/dev/vorlan-missing");
  EXPECT_EQ(f.baudRate, "19200");
  EXPECT_EQ(f.host, "10.0.0.7");
  EXPECT_EQ(f.tcpPort, "20110");
  m.ChooseLinkKind(settings_ini::LinkKind::Tcp);
  m.EditTcpPort("2O108");  // typed, not converted until the upload starts
  f = m.ConnectionFields();
  EXPECT_EQ(f.linkKind, settings_ini::LinkKind::Tcp);
  EXPECT_EQ(f.tcpPort, "2O108");
}

}  // namespace
