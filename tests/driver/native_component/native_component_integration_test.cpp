// The built Native module, loaded as the platform loads it and driven through the host
// stand-in's own tables (not the component's declarations): members, both languages,
// number and string keys, parameters the component must refuse, the settings property,
// and the memory manager's count of every block.
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "platform/ansi.h"
#include "sim/onec-host/native_session.h"
#include "tests/driver/native_component/native_members.h"
#include "tests/support/ending_converter.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace onec_host::native_abi;
using onec_host::NativeSession;
using testing_support::PseudoTerminal;
using testing_support::TempDir;

std::string SerialDisplay(int index, const std::string& number, const std::string& device) {
  return "[VORLANCD" + std::to_string(index) + "]\nfNum=" + number + "\nfIsComPort=1\nfComBaudRate=9600\nfComPortName=" +
         device + "\n";
}

Variant Empty() {
  Variant v;
  std::memset(&v, 0, sizeof v);
  return v;
}

template <typename T>
Variant Value(uint16_t type, T value) {
  Variant v = Empty();
  std::memcpy(v.value, &value, sizeof value);
  v.type = type;
  return v;
}

// A string value pointing into `text`, which the caller keeps.
Variant Text(const std::u16string& text, uint16_t type = kPwstr) {
  Variant v = Empty();
  const char16_t* pointer = text.c_str();
  const uint32_t length = static_cast<uint32_t>(text.size());
  std::memcpy(v.value, &pointer, sizeof pointer);
  std::memcpy(v.value + sizeof pointer, &length, sizeof length);
  v.type = type;
  return v;
}

int32_t I4(const Variant& v) {
  int32_t value;
  std::memcpy(&value, v.value, sizeof value);
  return value;
}

// The module copied into a directory of its own, with settings.ini beside it.
class NativeComponent : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = dir_.File("libVorlanCDNative.so");
    fs::copy_file(testing_support::BinDir() + "/libVorlanCDNative.so", module_);
    testing_support::WriteFile(dir_.File("settings.ini"), SerialDisplay(0, "5", pty_.SlavePath()));
    session_ = std::make_unique<NativeSession>();
    std::string error;
    ASSERT_TRUE(session_->Start(module_, error)) << error;
  }
  void TearDown() override {
    std::string error;
    if (session_->Object() != nullptr) {
      EXPECT_TRUE(session_->Finish(false, error)) << error;
    }
  }

  template <typename Result, typename... Args>
  Result Extender(LanguageExtenderSlot slot, Args... args) {
    return Call<Result>(session_->Object(), kLanguageExtender, slot, args...);
  }

  // CallAsFunc of SentText with these parameters: whether it answered, and the result.
  bool SentText(std::vector<Variant> parameters, Variant& result) {
    result = Value(kI4, int32_t{12345});  // whatever the platform's variable held before
    return Extender<bool>(kCallAsFunc, 0L, &result, parameters.data(), static_cast<long>(parameters.size()));
  }

  // The property's text (freed through the memory manager).
  std::string Property(long number) {
    Variant value = Empty();
    if (!Extender<bool>(kGetPropVal, number, &value) || value.type != kPwstr) return "(none)";
    char16_t* text;
    uint32_t length;
    std::memcpy(&text, value.value, sizeof text);
    std::memcpy(&length, value.value + sizeof text, sizeof length);
    std::string shown = platform::ansi::ToUtf8(platform::ansi::FromUtf16(std::u16string_view(text, length)));
    session_->Memory().Free(text);
    return shown;
  }

  bool SetSettingsFile(const std::string& path) {
    const std::u16string text(path.begin(), path.end());
    Variant value = Text(text);
    return Extender<bool>(kSetPropVal, 1L, &value);
  }

  TempDir dir_;
  PseudoTerminal pty_;
  std::string module_;
  std::unique_ptr<NativeSession> session_;
};

TEST_F(NativeComponent, AnswersEveryMemberThroughThePlatformsSlots) {
  std::vector<std::string> lines;
  std::string error;
  ASSERT_TRUE(session_->Members(lines, error)) << error;
  EXPECT_EQ(lines, native_testing::kMembers);
}

TEST_F(NativeComponent, SendsWithEitherNameAndANumberOrTextKey) {
  const std::u16string goods = u"Товар тест\r\n1х2.34\r\n567.89";
  const std::u16string five = u"5", seven = u"7", device(pty_.SlavePath().begin(), pty_.SlavePath().end());
  struct Case {
    const char* what;
    Variant key;
    int32_t answer;
  };
  const Case cases[] = {
      {"integer", Value(kI4, int32_t{5}), 0},
      {"real without a fraction", Value(kR8, 5.0), 0},
      {"8-byte integer", Value(kI8, int64_t{5}), 0},
      {"text", Text(five), 0},
      {"serial device name", Text(device), 0},
      {"another number", Value(kI4, int32_t{7}), 8},
      {"real with a fraction", Value(kR8, 5.5), 8},
      {"another text", Text(seven), 8},
  };
  for (const char16_t* name : {u"SentText", u"ОтправитьТекст"})
    ASSERT_EQ(Extender<long>(kFindMethod, name), 0);
  for (const Case& c : cases) {
    Variant result;
    ASSERT_TRUE(SentText({c.key, Text(goods)}, result)) << c.what;
    ASSERT_EQ(result.type, kI4) << c.what;
    EXPECT_EQ(I4(result), c.answer) << c.what;
    if (c.answer == 0) {
      const std::string frame = platform::ansi::ToUtf8(pty_.Read(40));
      EXPECT_EQ(frame, "     Товар тест     1х2.34        567.89") << c.what;
    } else {
      EXPECT_EQ(pty_.Drain(100), "") << c.what;
    }
  }
}

// 1C's language ignores letter case in names, so a script may write the member in any case;
// a name that differs in more than case, or in a look-alike letter of the other alphabet,
// is no member.
TEST_F(NativeComponent, FindsMembersByEitherNameInAnyLetterCase) {
  struct Case {
    std::u16string name;
    long method, property;
  };
  const Case cases[] = {
      {u"senttext", 0, -1},        {u"SENTTEXT", 0, -1},         {u"отправитьтекст", 0, -1},
      {u"ОТПРАВИТЬТЕКСТ", 0, -1},  {u"оТПРАВИТЬтЕКСТ", 0, -1},   {u"getversion", -1, 0},
      {u"ПОЛУЧИТЬВЕРСИЮ", -1, 0},  {u"settingsfile", -1, 1},     {u"файлнастроек", -1, 1},
      {u"ФАЙЛНАСТРОЕК", -1, 1},    {u"senttext ", -1, -1},       {u"sendtext", -1, -1},
      {u"Oтправитьтекст", -1, -1},  // a Latin O
      {u"отправитьтекс", -1, -1},  {u"", -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Extender<long>(kFindMethod, c.name.c_str()), c.method) << platform::ansi::ToUtf8(platform::ansi::FromUtf16(c.name));
    EXPECT_EQ(Extender<long>(kFindProp, c.name.c_str()), c.property) << platform::ansi::ToUtf8(platform::ansi::FromUtf16(c.name));
  }
  // The number found by a name in small letters is the member itself.
  const std::u16string text = u"Итого";
  Variant result;
  ASSERT_TRUE(SentText({Value(kI4, int32_t{5}), Text(text)}, result));
  EXPECT_EQ(I4(result), 0);
  EXPECT_EQ(platform::ansi::ToUtf8(pty_.Read(40)), "       Итого                            ");
}

TEST_F(NativeComponent, RefusesWhatCannotGiveAKeyAndATextAndSendsNothing) {
  const std::u16string text = u"x", bytes = u"5";
  struct Case {
    const char* what;
    std::vector<Variant> parameters;
  };
  const Case cases[] = {
      {"one parameter", {Value(kI4, int32_t{5})}},
      {"no parameters", {}},
      {"8-bit string key", {Text(bytes, kPstr), Text(text)}},
      {"binary data key", {Text(bytes, kBlob), Text(text)}},
      {"null text", {Value(kI4, int32_t{5}), Value(kNull, int32_t{0})}},
      {"date key before the year 100", {Value(kDate, -657435.0), Text(text)}},
      {"infinite real key", {Value(kR8, std::numeric_limits<double>::infinity()), Text(text)}},
  };
  for (const Case& c : cases) {
    Variant result;
    EXPECT_FALSE(SentText(c.parameters, result)) << c.what;
    EXPECT_EQ(result.type, kEmpty) << c.what;
  }
  EXPECT_EQ(pty_.Drain(100), "");
  // Other method numbers are no method.
  Variant result = Empty();
  std::vector<Variant> good = {Value(kI4, int32_t{5}), Text(text)};
  EXPECT_FALSE(Extender<bool>(kCallAsFunc, 1L, &result, good.data(), 2L));
  EXPECT_FALSE(Extender<bool>(kCallAsFunc, -1L, &result, good.data(), 2L));
  EXPECT_FALSE(Extender<bool>(kCallAsProc, 0L, good.data(), 2L));
  EXPECT_EQ(pty_.Drain(100), "");
}

// The platform passes member numbers and aliases as its long: one beyond 32 bits is no
// member, however its low bits read.
TEST_F(NativeComponent, WideNumbersAndAliasesNameNoMember) {
  const long wide = sizeof(long) > 4 ? static_cast<long>(int64_t{1} << 32) : -2147483647L - 1;
  for (const long number : {2L, -1L, wide, wide + 1}) {
    EXPECT_EQ(Extender<const char16_t*>(kGetPropName, number, 0L), nullptr) << number;
    EXPECT_FALSE(Extender<bool>(kIsPropReadable, number)) << number;
    EXPECT_EQ(Extender<const char16_t*>(kGetMethodName, number - 1, 0L), nullptr) << number;
    EXPECT_EQ(Extender<long>(kGetNParams, number - 1), 0L) << number;
    EXPECT_FALSE(Extender<bool>(kHasRetVal, number - 1)) << number;
  }
  for (const long alias : {2L, -1L, wide, wide + 1}) {
    EXPECT_EQ(Extender<const char16_t*>(kGetPropName, 0L, alias), nullptr) << alias;
    EXPECT_EQ(Extender<const char16_t*>(kGetMethodName, 0L, alias), nullptr) << alias;
  }
}

TEST_F(NativeComponent, EmptyKeyAndTextAreEmptyTexts) {
  // Undefined becomes an empty text, as the COM component's conversion makes it.
  Variant result;
  ASSERT_TRUE(SentText({Empty(), Empty()}, result));
  EXPECT_EQ(I4(result), 8);
  ASSERT_TRUE(SentText({Value(kI4, int32_t{5}), Empty()}, result));
  EXPECT_EQ(I4(result), 0);
  EXPECT_EQ(pty_.Read(40), std::string(40, ' '));
}

TEST_F(NativeComponent, BooleansDatesAndRealsReadAsARussianWindowsWritesThem) {
  std::tm noon{};
  noon.tm_year = 2026 - 1900;
  noon.tm_mon = 11;
  noon.tm_mday = 15;
  noon.tm_hour = 12;
  struct Case {
    const char* what;
    Variant text;
    std::string row1;
  };
  const Case cases[] = {
      {"true", Value(kBool, true), "         -1         "},
      {"a boolean byte that is neither 0 nor 1", Value(kBool, uint8_t{2}), "         -1         "},
      {"false", Value(kBool, false), "         0          "},
      {"a date", Value(kDate, 46371.5), "15.12.2026 12:00:00 "},
      {"a date of struct tm", Value(kTm, noon), "15.12.2026 12:00:00 "},
      {"a real", Value(kR8, 1234.5), "       1234,5       "},
  };
  for (const Case& c : cases) {
    Variant result;
    ASSERT_TRUE(SentText({Value(kI4, int32_t{5}), c.text}, result)) << c.what;
    EXPECT_EQ(I4(result), 0) << c.what;
    EXPECT_EQ(pty_.Read(40), c.row1 + std::string(20, ' ')) << c.what;
  }
  // A key that is a boolean or a date is such a text too.
  Variant result;
  ASSERT_TRUE(SentText({Value(kBool, true), Value(kI4, int32_t{1})}, result));
  EXPECT_EQ(I4(result), 8);
}

TEST_F(NativeComponent, AKeyWithAZeroInsideMatchesNoDisplayAndATextEndsAtItsFirstZero) {
  const std::u16string zeroInside(u"5\0" u"9", 3), five = u"5", text(u"ab\0cd", 5);
  Variant result;
  ASSERT_TRUE(SentText({Text(zeroInside), Text(five)}, result));
  EXPECT_EQ(I4(result), 8);
  EXPECT_EQ(pty_.Drain(100), "");
  ASSERT_TRUE(SentText({Text(five), Text(text)}, result));
  EXPECT_EQ(I4(result), 0);
  EXPECT_EQ(pty_.Read(40), "         ab         " + std::string(20, ' '));
}

TEST_F(NativeComponent, TheSettingsFileStartsBesideTheModuleAndFollowsWhatIsWritten) {
  EXPECT_EQ(Property(0), "1.0.1 (20.11.2017)");
  EXPECT_EQ(Property(1), dir_.File("settings.ini"));

  PseudoTerminal other;
  TempDir elsewhere;
  const std::string second = elsewhere.File("till.ini");
  testing_support::WriteFile(second, SerialDisplay(0, "6", other.SlavePath()));
  const std::u16string hello = u"hello";
  Variant result;

  // A path that cannot be read is refused: the previous table and path stay.
  for (const std::string& bad : {elsewhere.File("missing.ini"), elsewhere.Path(), std::string()}) {
    EXPECT_FALSE(SetSettingsFile(bad)) << bad;
    EXPECT_EQ(Property(1), dir_.File("settings.ini")) << bad;
    ASSERT_TRUE(SentText({Value(kI4, int32_t{5}), Text(hello)}, result));
    EXPECT_EQ(I4(result), 0) << bad;
    EXPECT_NE(pty_.Read(40).find("hello"), std::string::npos) << bad;
  }

  ASSERT_TRUE(SetSettingsFile(second));
  EXPECT_EQ(Property(1), second);
  ASSERT_TRUE(SentText({Value(kI4, int32_t{5}), Text(hello)}, result));
  EXPECT_EQ(I4(result), 8) << "display 5 went with the old file";
  ASSERT_TRUE(SentText({Value(kI4, int32_t{6}), Text(hello)}, result));
  EXPECT_EQ(I4(result), 0);
  EXPECT_NE(other.Read(40).find("hello"), std::string::npos);

  // Only SettingsFile is writable, and only with a string.
  const std::u16string path(second.begin(), second.end());
  Variant value = Text(path);
  EXPECT_FALSE(Extender<bool>(kSetPropVal, 0L, &value));
  Variant number = Value(kI4, int32_t{1});
  EXPECT_FALSE(Extender<bool>(kSetPropVal, 1L, &number));
  EXPECT_FALSE(Extender<bool>(kSetPropVal, 2L, &value));
  Variant out = Empty();
  EXPECT_FALSE(Extender<bool>(kGetPropVal, 2L, &out));
  EXPECT_EQ(out.type, kEmpty);
}

TEST_F(NativeComponent, EveryBlockGoesBackToTheMemoryManager) {
  std::vector<std::string> lines;
  std::string error;
  ASSERT_TRUE(session_->Members(lines, error));
  EXPECT_EQ(session_->Memory().Given(), 7u) << "the extension name and the six names of the members";
  ASSERT_TRUE(session_->Finish(false, error)) << error;
  EXPECT_EQ(session_->Memory().Outstanding(), 0u);
  EXPECT_TRUE(session_->Memory().ForeignFrees().empty());
}

TEST_F(NativeComponent, DoneClosesAKeptPortAndTheObjectCanBeDestroyedWithoutDone) {
  // A display that keeps its port: Done must let it go, so another object can open it.
  testing_support::WriteFile(dir_.File("kept.ini"),
                             SerialDisplay(0, "5", pty_.SlavePath()) + "fLeaveConnect=1\n");
  ASSERT_TRUE(SetSettingsFile(dir_.File("kept.ini")));
  NativeSession second;
  std::string error;
  ASSERT_TRUE(second.Start(module_, error)) << error;
  ASSERT_TRUE(second.SetSettingsFile(dir_.File("kept.ini"), true, error)) << error;
  std::string answer;
  ASSERT_TRUE(second.Send("5", "x", true, answer, error)) << error;
  EXPECT_EQ(answer, "1") << "the first object holds the device";
  ASSERT_TRUE(session_->Finish(false, error)) << error;
  ASSERT_TRUE(second.Send("5", "x", true, answer, error)) << error;
  EXPECT_EQ(answer, "0");
  ASSERT_TRUE(second.Finish(true, error)) << error;
  EXPECT_EQ(second.Memory().Outstanding(), 0u);
}

// A display that keeps its TCP connection loses no text when the converter closed, reset
// or forgot that connection.
class NativeKeptConnection : public NativeComponent,
                             public ::testing::WithParamInterface<testing_support::ConnectionEnd> {};

TEST_P(NativeKeptConnection, NoTextIsLostWhenTheConverterEndsIt) {
  if (GetParam() == testing_support::ConnectionEnd::Forget && !testing_support::CanForgetConnections())
    GTEST_SKIP() << "forgetting a connection needs CAP_NET_ADMIN";
  testing_support::EndingConverter converter;
  testing_support::WriteFile(dir_.File("tcp.ini"), "[VORLANCD0]\nfNum=5\nfIsComPort=0\nfHost=127.0.0.1\nfTCPPort=" +
                                                       std::to_string(converter.Port()) + "\nfLeaveConnect=1\n");
  ASSERT_TRUE(SetSettingsFile(dir_.File("tcp.ini")));
  testing_support::ExpectNoTextLost(converter, GetParam(), [&](const char* text) {
    const std::u16string utf16(text, text + std::strlen(text));
    Variant result;
    return SentText({Value(kI4, int32_t{5}), Text(utf16)}, result) ? I4(result) : -1;
  });
}

INSTANTIATE_TEST_SUITE_P(Ends, NativeKeptConnection,
                         ::testing::Values(testing_support::ConnectionEnd::Close, testing_support::ConnectionEnd::Reset,
                                           testing_support::ConnectionEnd::Forget),
                         testing_support::ConnectionEndName);

}  // namespace
