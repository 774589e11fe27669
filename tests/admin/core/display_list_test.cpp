#include "admin/core/display_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/ansi.h"
#include "platform/profile.h"
#include "tests/support/temp_dir.h"

using admin::DisplayList;
using admin::EditorFields;
using admin::TVesInfo;
using platform::Profile;

namespace {

// A system without serial ports: a new display keeps the start value "COM1".
std::optional<std::string> NoSerialPort() { return std::nullopt; }

std::string Sections(int count, int from = 0) {
  std::string text;
  for (int i = from; i < from + count; ++i)
    text += "[VORLANCD" + std::to_string(i) + "]\r\nfNum=" + std::to_string(i + 1) + "\r\n";
  return text;
}

DisplayList Loaded(const std::string& text) {
  DisplayList list(NoSerialPort);
  list.Load(Profile::Parse(text));
  return list;
}

EditorFields FieldsOf(const TVesInfo& r) {
  EditorFields f;
  f.comPortName = r.fComPortName;
  f.host = r.fHost;
  f.modelIndex = r.fType;
  f.keepConnection = r.fLeaveConnect != 0;
  f.linkKind = admin::LinkKindOf(r);
  f.numText = std::to_string(r.fNum);
  f.baudRateText = std::to_string(r.fComBaudRate);
  f.tcpPortText = std::to_string(r.fTCPPort);
  f.wrapByLines = r.fTypeWork == 1;
  return f;
}

}  // namespace

TEST(DisplayListLoad, MissingFileGivesNoRowsAndTheFirstAddIsNumberOne) {
  DisplayList list(NoSerialPort);
  const auto flags = list.Load(Profile());
  EXPECT_EQ(list.Rows(), 0);
  EXPECT_FALSE(flags.activSeen);
  EXPECT_FALSE(flags.seenOnTop);
  EXPECT_FALSE(list.Unsaved());

  ASSERT_EQ(list.Add(), 0);
  EXPECT_TRUE(list.Unsaved());
  TVesInfo expected;
  expected.fNum = 1;
  expected.fComBaudRate = 9600;
  expected.fLeaveConnect = 1;
  EXPECT_EQ(list.Record(0), expected);
  // The start values of the entries differ from those of an added display.
  EXPECT_EQ(list.Record(1).fComBaudRate, 4800);
  EXPECT_EQ(list.Record(1).fLeaveConnect, 0);
}

TEST(DisplayListLoad, ReadsEveryKeyWithTheToolsReaderAndDefaults) {
  const std::string file =
      "[GLOBALP]\r\nActivSeen=1\r\nSONTOP=0x10\r\nPN1=whatever\r\n"
      "[VORLANCD0]\r\nfNum=17\r\nfType=0\r\nfIsComPort=0\r\nfComBaudRate=19200\r\nfTCPPort=4001\r\n"
      "fLeaveConnect=1\r\nfComPortName=/dev/ttyUSB0\r\nfHost=\xCA\xE0\xF1\xF1\xE0-1\r\nfTypeWork=0\r\n"
      // Every value missing or not entirely a number: the tool's defaults.
      "[vorlancd1]\r\nfNum=12abc\r\nfType= \r\nfIsComPort=yes\r\nfComBaudRate=9600.0\r\nfTypeWork=-\r\n"
      "[VORLANCD2]\r\nfNum=$1F\r\nfType=0x101\r\nfIsComPort=2\r\nfLeaveConnect=256\r\n";
  DisplayList list(NoSerialPort);
  const auto flags = list.Load(Profile::Parse(file));
  EXPECT_TRUE(flags.activSeen);
  EXPECT_TRUE(flags.seenOnTop);
  ASSERT_EQ(list.Rows(), 3);

  const TVesInfo& a = list.Record(0);
  EXPECT_EQ(a.fNum, 17);
  EXPECT_EQ(a.fIsComPort, 0);
  EXPECT_EQ(a.fComBaudRate, 19200);
  EXPECT_EQ(a.fTCPPort, 4001);
  EXPECT_EQ(a.fLeaveConnect, 1);
  EXPECT_EQ(a.fComPortName, "/dev/ttyUSB0");
  EXPECT_EQ(a.fHost, "Касса-1");  // windows-1251 in the file
  EXPECT_EQ(a.fTypeWork, 0);

  const TVesInfo& b = list.Record(1);
  TVesInfo defaults;
  defaults.fComPortName = "";  // the reader's defaults, not the start values
  defaults.fHost = "";
  EXPECT_EQ(b, defaults);

  const TVesInfo& c = list.Record(2);
  EXPECT_EQ(c.fNum, 31);
  EXPECT_EQ(c.fType, 1);        // low 8 bits of 0x101
  EXPECT_EQ(c.fIsComPort, 2);   // any non-zero value is the serial port
  EXPECT_EQ(c.fLeaveConnect, 1);  // 256 must not read as 0
}

TEST(DisplayListLoad, StopsAtTheFirstMissingSectionAndAtOneHundredAndOne) {
  struct Case {
    std::string file;
    int rows;
  } cases[] = {
      {Sections(1) + "[VORLANCD2]\r\nfNum=3\r\n", 1},             // a gap ends the list
      {Sections(2) + "[VORLANCD2]\r\n; no keys\r\n" + Sections(1, 3), 2},  // a section without keys is missing
      {Sections(101), 101},
      {Sections(120), 101},
      {"[VORLANCD1]\r\nfNum=1\r\n", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Loaded(c.file).Rows(), c.rows) << c.file;
}

TEST(DisplayListLoad, ReloadKeepsEntriesPastTheRowsAndTheFlag) {
  DisplayList list = Loaded(Sections(3));
  list.SetUnsaved(true);
  list.Load(Profile::Parse(Sections(1)));
  EXPECT_EQ(list.Rows(), 1);
  EXPECT_EQ(list.Record(2).fNum, 3);
  EXPECT_TRUE(list.Unsaved());
}

TEST(DisplayListAdd, StopsAtNinetyNineRows) {
  for (auto [loaded, canAdd] : {std::pair{98, true}, {99, false}, {100, false}, {101, false}}) {
    DisplayList list = Loaded(Sections(loaded));
    const auto row = list.Add();
    EXPECT_EQ(row.has_value(), canAdd) << loaded;
    EXPECT_EQ(list.Rows(), canAdd ? loaded + 1 : loaded);
    EXPECT_EQ(list.Unsaved(), canAdd) << loaded;
  }
}

TEST(DisplayListAdd, ANewDisplayProposesTheSystemsFirstSerialPort) {
  const std::string stable = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A5XK3RJT-if00-port0";
  int asked = 0;
  DisplayList list([&]() -> std::optional<std::string> {
    ++asked;
    return stable;
  });
  list.Load(Profile::Parse("[VORLANCD0]\r\nfNum=4\r\nfComPortName=COM7\r\n"));
  EXPECT_EQ(asked, 0) << "loading keeps the file's names";
  EXPECT_EQ(list.Record(0).fComPortName, "COM7");
  const auto row = list.Add();
  ASSERT_EQ(row, 1);
  EXPECT_EQ(asked, 1);
  TVesInfo expected;
  expected.fNum = 5;
  expected.fComPortName = stable;
  expected.fComBaudRate = 9600;
  expected.fLeaveConnect = 1;
  EXPECT_EQ(list.Record(*row), expected);
}

TEST(DisplayListAdd, NextNumberIsOneAboveTheLargest) {
  DisplayList list(NoSerialPort);
  for (int i = 0; i < 3; ++i) list.Add();
  ASSERT_TRUE(list.Remove(2));
  EXPECT_EQ(list.Record(*list.Add()).fNum, 3);
  ASSERT_TRUE(list.Remove(0));
  EXPECT_EQ(list.Record(*list.Add()).fNum, 4);

  // Negative numbers never make a new number below 1.
  DisplayList negative = Loaded("[VORLANCD0]\r\nfNum=-7\r\n");
  EXPECT_EQ(negative.Record(*negative.Add()).fNum, 1);
}

TEST(DisplayListRemove, LaterRecordsMoveDownAndKeepTheirNumbers) {
  DisplayList list = Loaded(Sections(101));
  EXPECT_FALSE(list.Remove(-1));
  EXPECT_FALSE(list.Remove(101));
  EXPECT_FALSE(list.Unsaved());

  ASSERT_TRUE(list.Remove(1));
  EXPECT_TRUE(list.Unsaved());
  ASSERT_EQ(list.Rows(), 100);
  EXPECT_EQ(list.RowNumberText(0), "1");
  EXPECT_EQ(list.RowNumberText(1), "3");
  EXPECT_EQ(list.RowNumberText(99), "101");
  EXPECT_EQ(list.Record(100).fNum, 101);  // the last entry keeps its content
}

TEST(DisplayListApply, CopiesTheControlsInOrderAndStopsAtABadNumber) {
  DisplayList list = Loaded(Sections(1) + "[VORLANCD1]\r\nfNum=2\r\nfIsComPort=2\r\nfType=7\r\n");
  TVesInfo before = list.Record(1);
  EditorFields f = FieldsOf(before);
  f.modelIndex = -1;  // a model outside the list shows no selection and stays stored
  EXPECT_FALSE(list.Apply(1, f));
  EXPECT_EQ(list.Record(1).fIsComPort, 1);  // 2 becomes 1 once applied
  EXPECT_EQ(list.Record(1).fType, 7);
  EXPECT_TRUE(list.Unsaved());

  f.comPortName = "/dev/ttyS3";
  f.host = "10.0.0.5";
  f.keepConnection = true;
  f.linkKind = settings_ini::LinkKind::Tcp;
  f.numText = "";          // empty: the number stays
  f.baudRateText = "96x";  // refused here: what follows keeps its old value
  f.tcpPortText = "4001";
  f.wrapByLines = false;
  const auto error = list.Apply(1, f);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->text, "96x");
  const TVesInfo& r = list.Record(1);
  EXPECT_EQ(r.fComPortName, "/dev/ttyS3");
  EXPECT_EQ(r.fHost, "10.0.0.5");
  EXPECT_EQ(r.fLeaveConnect, 1);
  EXPECT_EQ(r.fIsComPort, 0);
  EXPECT_EQ(r.fNum, 2);
  EXPECT_EQ(r.fComBaudRate, before.fComBaudRate);
  EXPECT_EQ(r.fTCPPort, 20108);
  EXPECT_EQ(r.fTypeWork, 1);

  f.numText = "$10";
  f.baudRateText = "  9600";
  EXPECT_FALSE(list.Apply(1, f));
  EXPECT_EQ(list.Record(1).fNum, 16);
  EXPECT_EQ(list.Record(1).fComBaudRate, 9600);
  EXPECT_EQ(list.Record(1).fTCPPort, 4001);
  EXPECT_EQ(list.Record(1).fTypeWork, 0);
  EXPECT_EQ(list.Record(0).fNum, 1);  // only the given row changes

  DisplayList empty(NoSerialPort);
  EXPECT_FALSE(empty.Apply(0, f));
  EXPECT_FALSE(empty.Unsaved());
}

TEST(DisplayListApply, EditorIntegerConversion) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {
      {"0", 0},          {"00042", 42},       {"  7", 7},           {"-5", -5},
      {"+5", 5},         {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {"2147483648", std::nullopt},
      {"$ff", 255},      {"0x10", 16},        {"0X10", 16},         {"$FFFFFFFF", -1},
      {"$123456789", std::nullopt}, {"$", std::nullopt}, {"0x", std::nullopt}, {"", std::nullopt},
      {"  ", std::nullopt}, {"7 ", std::nullopt}, {"1e3", std::nullopt}, {"12a", std::nullopt},
      {"--1", std::nullopt}, {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(admin::ParseEditorInteger(c.text), c.value) << c.text;
}

TEST(DisplayListStore, WritesKeysInOrderAndErasesTheRestUpToOneHundred) {
  DisplayList list(NoSerialPort);
  list.Add();
  list.Add();
  EditorFields f = FieldsOf(list.Record(1));
  f.host = "Касса";
  f.linkKind = settings_ini::LinkKind::Tcp;
  list.Apply(1, f);

  const std::string untouched =
      "; kept\r\n[GLOBALP]\r\nPN1=$pbkdf2-sha256$1$AAAA$BBBB\r\n[Other]\r\nx=1\r\n[VORLANCD101]\r\nfNum=9\r\n";
  Profile p = Profile::Parse(untouched + Sections(5) + "[VORLANCD100]\r\nfNum=100\r\n");
  list.Store(p, {true, false});
  EXPECT_EQ(p.Bytes(),
            "; kept\r\n[GLOBALP]\r\nPN1=$pbkdf2-sha256$1$AAAA$BBBB\r\nActivSeen=1\r\nSONTOP=0\r\n[Other]\r\nx=1\r\n"
            "[VORLANCD101]\r\nfNum=9\r\n"
            "[VORLANCD0]\r\nfNum=1\r\nfType=0\r\nfIsComPort=1\r\nfComBaudRate=9600\r\nfTCPPort=20108\r\n"
            "fLeaveConnect=1\r\nfComPortName=COM1\r\nfHost=192.168.0.200\r\nfTypeWork=1\r\n"
            "[VORLANCD1]\r\nfNum=2\r\nfType=0\r\nfIsComPort=0\r\nfComBaudRate=9600\r\nfTCPPort=20108\r\n"
            "fLeaveConnect=1\r\nfComPortName=COM1\r\nfHost=\xCA\xE0\xF1\xF1\xE0\r\nfTypeWork=1\r\n");
}

TEST(DisplayListStore, LoadStoreLoadKeepsEveryRecord) {
  const std::string file = "[VORLANCD0]\r\nfNum=5\r\nfIsComPort=2\r\nfHost=h\r\nfComPortName=\\\\.\\COM3\r\n" +
                           Sections(100, 1);
  DisplayList first = Loaded(file);
  ASSERT_EQ(first.Rows(), 101);
  Profile written;
  first.Store(written, {});
  DisplayList second = Loaded(written.Bytes());
  ASSERT_EQ(second.Rows(), 101);
  for (int i = 0; i < 101; ++i) EXPECT_EQ(second.Record(i), first.Record(i)) << i;
  EXPECT_EQ(second.Record(0).fIsComPort, 2);  // not applied: written back as it was read
  EXPECT_EQ(second.Record(0).fComPortName, "\\\\.\\COM3");
}

class DisplayListSave : public ::testing::Test {
 protected:
  testing_support::TempDir dir_;
  std::string path_ = dir_.File("settings.ini");
};

TEST_F(DisplayListSave, GapIsClosedAndOtherWritersValuesSurvive) {
  testing_support::WriteFile(path_, "[VORLANCD0]\r\nfNum=1\r\n[VORLANCD2]\r\nfNum=3\r\n");
  platform::ProfileFile file(path_);
  std::string error;
  ASSERT_TRUE(file.Reload(error));
  DisplayList list(NoSerialPort);
  list.Load(file.Content());
  ASSERT_EQ(list.Rows(), 1);
  list.SetUnsaved(true);

  // Another program sets the password between load and save.
  testing_support::WriteFile(path_, "[VORLANCD0]\r\nfNum=1\r\n[VORLANCD2]\r\nfNum=3\r\n[GLOBALP]\r\nPN1=secret-hash\r\n");
  ASSERT_TRUE(list.Save(file, {}, error)) << error;
  EXPECT_FALSE(list.Unsaved());
  const std::string saved = testing_support::ReadFile(path_);
  EXPECT_EQ(saved.find("VORLANCD2"), std::string::npos) << saved;
  EXPECT_NE(saved.find("PN1=secret-hash"), std::string::npos) << saved;
  EXPECT_EQ(Loaded(saved).Rows(), 1);
}

TEST_F(DisplayListSave, FailedWriteKeepsTheFlag) {
  if (geteuid() == 0) {
    // root writes into read-only directories; a missing directory fails for everyone.
    path_ = dir_.File("missing/settings.ini");
  } else {
    testing_support::WriteFile(path_, "old");
    chmod(dir_.Path().c_str(), 0500);
  }
  platform::ProfileFile file(path_);
  DisplayList list(NoSerialPort);
  list.Add();
  std::string error;
  EXPECT_FALSE(list.Save(file, {}, error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(list.Unsaved());
  chmod(dir_.Path().c_str(), 0700);
}

TEST(DisplayListLoad, ReadsARepeatedSectionFromItsFirstCopyAndLinesEndedByALoneCr) {
  // The second copy's speed is not read: the first copy has none, so the default counts.
  const DisplayList repeated =
      Loaded("[VORLANCD0]\r\nfNum=1\r\n[GLOBALP]\r\nActivSeen=1\r\n[VORLANCD0]\r\nfComBaudRate=19200\r\n");
  ASSERT_EQ(repeated.Rows(), 1);
  EXPECT_EQ(repeated.Record(0).fComBaudRate, 4800);
  // A file whose lines end in a lone CR holds its displays like any other.
  const DisplayList crOnly = Loaded("[VORLANCD0]\rfNum=1\rfComBaudRate=9600\r[VORLANCD1]\rfNum=2\r");
  ASSERT_EQ(crOnly.Rows(), 2);
  EXPECT_EQ(crOnly.Record(0).fComBaudRate, 9600);
  EXPECT_EQ(crOnly.Record(1).fNum, 2);
}
