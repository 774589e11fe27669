// The component in-process, as a host loads it: created through the registry store from a
// private copy of the built module, called only through its COM interfaces, with displays
// on pseudo-terminals.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "sim/onec-host/host_connection.h"
#include "tests/com/installed_component.h"
#include "tests/support/ending_converter.h"
#include "tests/support/pseudo_terminal.h"

namespace {

using namespace com;
using namespace com_testing;
using onec::IInitDone;
using onec::ILanguageExtender;
using onec_host::HostConnection;
using testing_support::PseudoTerminal;

const std::vector<std::string> kInitCalls = {
    "QueryInterface IErrorLog",  "QueryInterface IPropertyProfile", "RegisterProfileAs AddIn Profile Name",
    "QueryInterface IStatusLine", "QueryInterface IAsyncEvent",     "SetEventBufferDepth 20"};
const std::vector<std::string> kDoneReleases = {"Release IStatusLine", "Release IPropertyProfile", "Release IErrorLog",
                                                "Release IAsyncEvent"};

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class Component : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(installed.registered, S_OK); }

  struct Object {
    ComPtr<IInitDone> initDone;
    ComPtr<ILanguageExtender> extender;
  };
  // A new object, initialised with `host` (or with no connection at all).
  Object Start(HostConnection* host) {
    Object object;
    object.initDone = installed.Create();
    if (!object.initDone) {
      ADD_FAILURE() << "the class cannot be created";
      return object;
    }
    EXPECT_EQ(object.initDone->Init(host != nullptr ? host->Dispatch() : nullptr), S_OK);
    object.extender = As<ILanguageExtender>(object.initDone.Get());
    EXPECT_TRUE(object.extender);
    return object;
  }

  // SentText(key, text) through CallAsFunc; the result code, or -1 when the call failed.
  static LONG SentText(ILanguageExtender* extender, const Variant& key, std::u16string_view text) {
    Variant textValue;
    SetText(textValue, text);
    Parameters parameters({key.Get(), textValue.Get()});
    Variant result;
    HRESULT hr = extender->CallAsFunc(0, result.Get(), parameters.Get());
    if (hr != S_OK) return -1;
    EXPECT_EQ(result->vt, VT_I4);
    return result->lVal;
  }
  static LONG SentText(ILanguageExtender* extender, LONG key, std::u16string_view text) {
    Variant keyValue;
    SetI4(keyValue, key);
    return SentText(extender, keyValue, text);
  }

  // The class factory, as a host gets it; null when that fails.
  static ComPtr<IClassFactory> Factory() {
    ComPtr<IClassFactory> factory;
    CoGetClassObject(driver::CLSID_AddIn, CLSCTX_INPROC_SERVER, nullptr, IClassFactory::kIid, factory.PutVoid());
    return factory;
  }

  InstalledComponent installed;
};

// --- Init and Done on the host's interfaces ---

TEST_F(Component, InitAsksTheHostInOrderAndDoneReleasesInOrder) {
  HostConnection host;
  Object object = Start(&host);
  EXPECT_EQ(host.Trace(), kInitCalls);
  EXPECT_EQ(host.OutstandingReferences(), 4);
  EXPECT_EQ(host.EventBufferDepth(), 20);

  ASSERT_EQ(object.initDone->Done(), S_OK);
  EXPECT_EQ(host.Trace(), Joined(kInitCalls, kDoneReleases));
  EXPECT_EQ(host.OutstandingReferences(), 0);

  // Done forgot them: neither a second Done nor the final release lets go of anything again.
  EXPECT_EQ(object.initDone->Done(), S_OK);
  object.extender.Reset();
  object.initDone.Reset();
  EXPECT_EQ(host.Trace(), Joined(kInitCalls, kDoneReleases));
}

TEST_F(Component, InitUsesWhatTheHostOffersAndNothingElse) {
  struct Case {
    std::set<std::string> refused;
    std::vector<std::string> init, done;
  };
  const Case cases[] = {
      {{"IPropertyProfile"},
       {"QueryInterface IErrorLog", "QueryInterface IPropertyProfile refused", "QueryInterface IStatusLine",
        "QueryInterface IAsyncEvent", "SetEventBufferDepth 20"},
       {"Release IStatusLine", "Release IErrorLog", "Release IAsyncEvent"}},
      {{"IAsyncEvent", "IErrorLog"},
       {"QueryInterface IErrorLog refused", "QueryInterface IPropertyProfile", "RegisterProfileAs AddIn Profile Name",
        "QueryInterface IStatusLine", "QueryInterface IAsyncEvent refused"},
       {"Release IStatusLine", "Release IPropertyProfile"}},
      {{"IErrorLog", "IPropertyProfile", "IStatusLine", "IAsyncEvent"},
       {"QueryInterface IErrorLog refused", "QueryInterface IPropertyProfile refused",
        "QueryInterface IStatusLine refused", "QueryInterface IAsyncEvent refused"},
       {}},
  };
  for (const Case& c : cases) {
    HostConnection host(c.refused);
    Object object = Start(&host);
    EXPECT_EQ(host.Trace(), c.init);
    EXPECT_EQ(object.initDone->Done(), S_OK);
    EXPECT_EQ(host.Trace(), Joined(c.init, c.done));
    EXPECT_EQ(host.OutstandingReferences(), 0);
  }
  // No connection at all is no reason to fail.
  Object alone = Start(nullptr);
  EXPECT_EQ(alone.initDone->Done(), S_OK);
}

TEST_F(Component, ASecondInitDoesNotKeepTheFirstOnesReferences) {
  HostConnection first, second;
  Object object = Start(&first);
  ASSERT_EQ(object.initDone->Init(second.Dispatch()), S_OK);
  EXPECT_EQ(first.OutstandingReferences(), 0);
  EXPECT_EQ(second.OutstandingReferences(), 4);
  object.extender.Reset();
  object.initDone.Reset();
  EXPECT_EQ(second.OutstandingReferences(), 0);
}

// --- tables, ports and objects ---

TEST_F(Component, InitWithoutSettingsSucceedsAndEverySendAnswers8) {
  Object object = Start(nullptr);
  EXPECT_EQ(SentText(object.extender.Get(), 5, u"text"), 8);
}

TEST_F(Component, TwoObjectsCompeteForADeviceThatIsKeptOpen) {
  PseudoTerminal pty;
  installed.WriteSettings(SerialDisplay(0, "5", pty.SlavePath(), true));
  Object first = Start(nullptr);
  Object second = Start(nullptr);  // its test open fails: the first holds the device
  EXPECT_EQ(SentText(second.extender.Get(), 5, u"second"), 1);
  EXPECT_EQ(pty.Drain(100), "");
  EXPECT_EQ(SentText(first.extender.Get(), 5, u"first"), 0);
  EXPECT_NE(pty.Read(40).find("first"), std::string::npos);

  ASSERT_EQ(first.initDone->Done(), S_OK);  // closes the device
  EXPECT_EQ(SentText(second.extender.Get(), 5, u"second"), 0);
  EXPECT_NE(pty.Read(40).find("second"), std::string::npos);
}

TEST_F(Component, AReleaseWithoutDoneClosesThePortsAndLetsGoOfTheHost) {
  PseudoTerminal pty;
  installed.WriteSettings(SerialDisplay(0, "5", pty.SlavePath(), true));
  HostConnection host;
  Object first = Start(&host);
  Object second = Start(nullptr);
  EXPECT_EQ(SentText(second.extender.Get(), 5, u"blocked"), 1);

  first.extender.Reset();
  first.initDone.Reset();
  EXPECT_EQ(host.OutstandingReferences(), 0);
  EXPECT_EQ(host.Trace(), Joined(kInitCalls, kDoneReleases));
  EXPECT_EQ(SentText(second.extender.Get(), 5, u"free"), 0);
  EXPECT_NE(pty.Read(40).find("free"), std::string::npos);
}

TEST_F(Component, EachObjectHasItsOwnTable) {
  PseudoTerminal one, two;
  installed.WriteSettings(SerialDisplay(0, "5", one.SlavePath(), false));
  Object first = Start(nullptr);
  installed.WriteSettings(SerialDisplay(0, "5", two.SlavePath(), false));
  Object second = Start(nullptr);
  EXPECT_EQ(SentText(first.extender.Get(), 5, u"to one"), 0);
  EXPECT_EQ(SentText(second.extender.Get(), 5, u"to two"), 0);
  EXPECT_NE(one.Read(40).find("to one"), std::string::npos);
  EXPECT_NE(two.Read(40).find("to two"), std::string::npos);
  EXPECT_EQ(one.Drain(100), "");
}

// --- SentText ---

TEST_F(Component, SentTextFindsTheDisplayByAnyKeyAHostPasses) {
  PseudoTerminal pty;
  installed.WriteSettings(SerialDisplay(0, "5", pty.SlavePath(), false));
  Object object = Start(nullptr);
  struct Case {
    const char* what;
    std::function<void(Variant&)> key;
    LONG answer;
  };
  const std::u16string device(pty.SlavePath().begin(), pty.SlavePath().end());
  const Case cases[] = {
      {"4-byte integer 5", [](Variant& v) { SetI4(v, 5); }, 0},
      {"real 5.0", [](Variant& v) { SetR8(v, 5.0); }, 0},
      {"text 5", [](Variant& v) { SetText(v, u"5"); }, 0},
      {"2-byte integer 5", [](Variant& v) { v->vt = VT_I2; v->iVal = 5; }, 0},
      {"the device's name", [&](Variant& v) { SetText(v, device); }, 0},
      {"integer 7", [](Variant& v) { SetI4(v, 7); }, 8},
      {"real 5.5", [](Variant& v) { SetR8(v, 5.5); }, 8},
      {"text 05", [](Variant& v) { SetText(v, u"05"); }, 8},
      {"empty", [](Variant&) {}, 8},
  };
  for (const Case& c : cases) {
    Variant key;
    c.key(key);
    EXPECT_EQ(SentText(object.extender.Get(), key, u"hello"), c.answer) << c.what;
    if (c.answer == 0) {
      EXPECT_NE(pty.Read(40).find("hello"), std::string::npos) << c.what;
    } else {
      EXPECT_EQ(pty.Drain(100), "") << c.what;
    }
  }
}

TEST_F(Component, SentTextPassesTheTextInTheAnsiCodePage) {
  PseudoTerminal pty;
  installed.WriteSettings(SerialDisplay(0, "5", pty.SlavePath(), false));
  Object object = Start(nullptr);
  ASSERT_EQ(SentText(object.extender.Get(), 5, u"Привет"), 0);
  EXPECT_NE(pty.Read(40).find("\xCF\xF0\xE8\xE2\xE5\xF2"), std::string::npos);
}

TEST_F(Component, SentTextWritesBooleansDatesAndRealsAsARussianWindowsDoes) {
  PseudoTerminal pty;
  installed.WriteSettings(SerialDisplay(0, "5", pty.SlavePath(), false));
  Object object = Start(nullptr);
  struct Case {
    const char* what;
    std::function<void(Variant&)> text;
    std::string row1;
  };
  const Case cases[] = {
      {"true", [](Variant& v) { v->vt = VT_BOOL; v->boolVal = VARIANT_TRUE; }, "         -1         "},
      {"false", [](Variant& v) { v->vt = VT_BOOL; v->boolVal = VARIANT_FALSE; }, "         0          "},
      {"a date", [](Variant& v) { v->vt = VT_DATE; v->date = 46371.5; }, "15.12.2026 12:00:00 "},
      {"a real", [](Variant& v) { SetR8(v, 1234.5); }, "       1234,5       "},
  };
  for (const Case& c : cases) {
    Variant key, text;
    SetI4(key, 5);
    c.text(text);
    Parameters parameters({key.Get(), text.Get()});
    Variant result;
    ASSERT_EQ(object.extender->CallAsFunc(0, result.Get(), parameters.Get()), S_OK) << c.what;
    EXPECT_EQ(result->lVal, 0) << c.what;
    EXPECT_EQ(pty.Read(40), c.row1 + std::string(20, ' ')) << c.what;
  }
}

TEST_F(Component, AKeyWithAZeroInsideMatchesNoDisplayAndATextEndsAtItsFirstZero) {
  PseudoTerminal pty;
  installed.WriteSettings(SerialDisplay(0, "5", pty.SlavePath(), false));
  Object object = Start(nullptr);
  Variant zeroInside;
  SetText(zeroInside, std::u16string_view(u"5\0" u"9", 3));
  EXPECT_EQ(SentText(object.extender.Get(), zeroInside, u"never"), 8);
  EXPECT_EQ(pty.Drain(100), "");
  EXPECT_EQ(SentText(object.extender.Get(), 5, std::u16string_view(u"ab\0cd", 5)), 0);
  EXPECT_EQ(pty.Read(40), "         ab         " + std::string(20, ' '));
}

TEST_F(Component, SentTextTakesTheArrayFromItsLowerBound) {
  PseudoTerminal pty;
  installed.WriteSettings(SerialDisplay(0, "5", pty.SlavePath(), false));
  Object object = Start(nullptr);
  Variant key, text, result;
  SetI4(key, 5);
  SetText(text, u"bound");
  Parameters parameters({key.Get(), text.Get()}, 1);
  ASSERT_EQ(object.extender->CallAsFunc(0, result.Get(), parameters.Get()), S_OK);
  EXPECT_EQ(result->lVal, 0);
  EXPECT_NE(pty.Read(40).find("bound"), std::string::npos);
}

TEST_F(Component, SentTextFailsWithoutSendingWhenItGetsNoKeyOrText) {
  PseudoTerminal pty;
  installed.WriteSettings(SerialDisplay(0, "5", pty.SlavePath(), false));
  Object object = Start(nullptr);
  Variant five, text, nothing, dispatch;
  SetI4(five, 5);
  SetText(text, u"never");
  nothing->vt = VT_NULL;
  dispatch->vt = VT_DISPATCH;  // an object reference has no text
  LONG four = 4;
  SAFEARRAY notVariants{1, 0, sizeof(LONG), 0, &four, {{1, 0}}};
  SAFEARRAY* notVariantsPointer = &notVariants;
  SAFEARRAY* none = nullptr;
  struct Case {
    const char* what;
    std::function<HRESULT(VARIANT*)> call;
  };
  const Case cases[] = {
      {"one parameter", [&](VARIANT* r) { Parameters p({five.Get()}); return object.extender->CallAsFunc(0, r, p.Get()); }},
      {"no parameters", [&](VARIANT* r) { Parameters p({}); return object.extender->CallAsFunc(0, r, p.Get()); }},
      {"no array", [&](VARIANT* r) { return object.extender->CallAsFunc(0, r, &none); }},
      {"no array pointer", [&](VARIANT* r) { return object.extender->CallAsFunc(0, r, nullptr); }},
      {"an array of integers", [&](VARIANT* r) { return object.extender->CallAsFunc(0, r, &notVariantsPointer); }},
      {"a null key", [&](VARIANT* r) { Parameters p({nothing.Get(), text.Get()}); return object.extender->CallAsFunc(0, r, p.Get()); }},
      {"an object as text", [&](VARIANT* r) { Parameters p({five.Get(), dispatch.Get()}); return object.extender->CallAsFunc(0, r, p.Get()); }},
  };
  for (const Case& c : cases) {
    VARIANT result;
    result.vt = VT_I4;
    result.lVal = 99;
    EXPECT_TRUE(Failed(c.call(&result))) << c.what;
    EXPECT_EQ(result.vt, VT_EMPTY) << c.what;
    EXPECT_EQ(pty.Drain(100), "") << c.what;
  }
  // Another method number is "false", with the result left empty.
  Parameters parameters({five.Get(), text.Get()});
  VARIANT result;
  result.vt = VT_I4;
  EXPECT_EQ(object.extender->CallAsFunc(1, &result, parameters.Get()), S_FALSE);
  EXPECT_EQ(result.vt, VT_EMPTY);
  EXPECT_EQ(object.extender->CallAsFunc(-1, &result, parameters.Get()), S_FALSE);
  EXPECT_EQ(object.extender->CallAsProc(0, parameters.Get()), S_FALSE);
  EXPECT_EQ(pty.Drain(100), "");
}

// A display that keeps its TCP connection loses no text when the converter closed, reset
// or forgot that connection.
class KeptConnection : public Component, public ::testing::WithParamInterface<testing_support::ConnectionEnd> {};

TEST_P(KeptConnection, NoTextIsLostWhenTheConverterEndsIt) {
  if (GetParam() == testing_support::ConnectionEnd::Forget && !testing_support::CanForgetConnections())
    GTEST_SKIP() << "forgetting a connection needs CAP_NET_ADMIN";
  testing_support::EndingConverter converter;
  installed.WriteSettings(TcpDisplay(0, "5", converter.Port(), true));
  Object object = Start(nullptr);
  testing_support::ExpectNoTextLost(converter, GetParam(), [&](const char* text) {
    return SentText(object.extender.Get(), 5, std::u16string(text, text + std::char_traits<char>::length(text)));
  });
}

INSTANTIATE_TEST_SUITE_P(Ends, KeptConnection,
                         ::testing::Values(testing_support::ConnectionEnd::Close, testing_support::ConnectionEnd::Reset,
                                           testing_support::ConnectionEnd::Forget),
                         testing_support::ConnectionEndName);

// --- the names and members a host asks for ---

TEST_F(Component, FindsMembersByEitherNameWithRegardToCase) {
  Object object = Start(nullptr);
  struct Case {
    std::u16string name;
    LONG method;    // FindMethod always succeeds
    LONG property;  // FindProp fails on a miss
  };
  const Case cases[] = {
      {u"SentText", 0, -1},        {u"ОтправитьТекст", 0, -1}, {u"GetVersion", -1, 0},
      {u"ПолучитьВерсию", -1, 0}, {u"senttext", -1, -1},      {u"ОТПРАВИТЬТЕКСТ", -1, -1},
      {u"getversion", -1, -1},     {u"получитьверсию", -1, -1}, {u"SentText ", -1, -1},
      {u"SentText,ОтправитьТекст", -1, -1}, {u"Sent", -1, -1},  {u"", -1, -1},
  };
  for (const Case& c : cases) {
    Bstr name(c.name);
    LONG number = 77;
    EXPECT_EQ(object.extender->FindMethod(name.Get(), &number), S_OK);
    EXPECT_EQ(number, c.method);
    number = 77;
    EXPECT_EQ(object.extender->FindProp(name.Get(), &number), c.property == 0 ? S_OK : S_FALSE);
    EXPECT_EQ(number, c.property);
  }
  LONG number = 77;
  EXPECT_EQ(object.extender->FindMethod(nullptr, &number), S_OK);  // no name: the empty text
  EXPECT_EQ(number, -1);
}

TEST_F(Component, NoOtherNameMatchesWhereTheCodePageCannotHoldTheNames) {
  // This copy of the module converts with a Latin code page: Cyrillic becomes "?".
  setenv("VORLANCD_CODEPAGE", "CP1252", 1);
  struct Restore {
    ~Restore() { unsetenv("VORLANCD_CODEPAGE"); }
  } restore;
  PseudoTerminal pty;
  installed.WriteSettings(SerialDisplay(0, "5", pty.SlavePath(), false));
  Object object = Start(nullptr);
  ASSERT_EQ(SentText(object.extender.Get(), 5, u"Привет"), 0);
  EXPECT_NE(pty.Read(40).find("??????"), std::string::npos) << "the page is in effect";

  // Fourteen other Cyrillic letters turn into the same "?"s as both Russian names.
  Bstr lookalike(u"АБВГДЕЖЗИЙКЛМН"), method(u"ОтправитьТекст"), property(u"ПолучитьВерсию");
  LONG number = 77;
  EXPECT_EQ(object.extender->FindMethod(lookalike.Get(), &number), S_OK);
  EXPECT_EQ(number, -1);
  EXPECT_EQ(object.extender->FindProp(lookalike.Get(), &number), S_FALSE);
  EXPECT_EQ(number, -1);
  EXPECT_EQ(object.extender->FindMethod(method.Get(), &number), S_OK);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(object.extender->FindProp(property.Get(), &number), S_OK);
  EXPECT_EQ(number, 0);
}

TEST_F(Component, NamesItsMembersByNumberAndAlias) {
  Object object = Start(nullptr);
  struct Case {
    LONG number, alias;
    HRESULT result;
    std::u16string name;  // what is stored
  };
  const Case methods[] = {{0, 0, S_OK, u"SentText"}, {0, 1, S_OK, u"ОтправитьТекст"}, {0, 2, S_FALSE, u""},
                          {0, -1, S_FALSE, u""},     {1, 0, S_FALSE, u""},             {-1, 1, S_FALSE, u""}};
  for (const Case& c : methods) {
    BSTR name = reinterpret_cast<BSTR>(1);  // always overwritten
    EXPECT_EQ(object.extender->GetMethodName(c.number, c.alias, &name), c.result) << c.number << "," << c.alias;
    ASSERT_NE(name, reinterpret_cast<BSTR>(1));
    EXPECT_EQ(BstrView(name), c.name);
    SysFreeString(name);
  }
  const Case properties[] = {{0, 0, S_OK, u"GetVersion"}, {0, 1, S_OK, u"ПолучитьВерсию"}, {0, 2, S_FALSE, u""},
                             {1, 0, S_FALSE, u""},        {-1, 0, S_FALSE, u""}};
  for (const Case& c : properties) {
    BSTR name = nullptr;
    EXPECT_EQ(object.extender->GetPropName(c.number, c.alias, &name), c.result) << c.number << "," << c.alias;
    EXPECT_EQ(BstrView(name), c.name);
    if (c.result != S_OK) {
      EXPECT_EQ(name, nullptr) << "left untouched";
    }
    SysFreeString(name);
  }
}

TEST_F(Component, AnswersItsCountsFlagsVersionAndExtensionName) {
  Object object = Start(nullptr);
  ILanguageExtender* e = object.extender.Get();
  LONG count = 77;
  EXPECT_EQ(e->GetNProps(&count), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(e->GetNMethods(&count), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(e->GetNParams(0, &count), S_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(e->GetNParams(1, &count), S_FALSE);
  EXPECT_EQ(count, 0);

  BOOL flag = 77;
  EXPECT_EQ(e->HasRetVal(0, &flag), S_OK);
  EXPECT_EQ(flag, 1);
  flag = 77;
  EXPECT_EQ(e->HasRetVal(1, &flag), S_FALSE);
  EXPECT_EQ(e->IsPropReadable(0, &flag), S_OK);
  EXPECT_EQ(flag, 1);
  flag = 77;
  EXPECT_EQ(e->IsPropReadable(1, &flag), S_FALSE);
  EXPECT_EQ(e->IsPropWritable(0, &flag), S_FALSE);
  EXPECT_EQ(flag, 77);

  Variant value;
  EXPECT_EQ(e->GetPropVal(0, value.Get()), S_OK);
  ASSERT_EQ(value->vt, VT_BSTR);
  EXPECT_EQ(BstrView(value->bstrVal), u"1.0.1 (20.11.2017)");
  Variant other;
  other->vt = VT_I4;
  EXPECT_EQ(e->GetPropVal(1, other.Get()), S_FALSE);
  EXPECT_EQ(other->vt, VT_EMPTY);
  EXPECT_EQ(e->SetPropVal(0, value.Get()), S_FALSE);
  EXPECT_EQ(e->GetParamDefValue(0, 0, other.Get()), S_OK);
  EXPECT_EQ(other->vt, VT_EMPTY);
  EXPECT_EQ(e->GetParamDefValue(1, 0, other.Get()), S_FALSE);

  Bstr name;
  EXPECT_EQ(e->RegisterExtensionAs(name.Put()), S_OK);
  EXPECT_EQ(name.View(), u"VorlanDCComSrv");

  for (LONG lowerBound : {0, 1}) {
    SAFEARRAY* info = SafeArrayCreateVector(VT_VARIANT, lowerBound, 1);
    EXPECT_EQ(object.initDone->GetInfo(&info), S_OK);
    Variant element;
    ASSERT_EQ(SafeArrayGetElement(info, &lowerBound, element.Get()), S_OK);
    EXPECT_EQ(element->vt, VT_I4);
    EXPECT_EQ(element->lVal, 1000);
    SafeArrayDestroy(info);
  }
  SAFEARRAY* empty = SafeArrayCreateVector(VT_VARIANT, 0, 0);
  EXPECT_TRUE(Failed(object.initDone->GetInfo(&empty)));
  SafeArrayDestroy(empty);
}

TEST_F(Component, NullOutPointersAreRefusedWithEPointer) {
  Object object = Start(nullptr);
  ILanguageExtender* e = object.extender.Get();
  Bstr name(u"SentText");
  SAFEARRAY* none = nullptr;
  const std::map<std::string, std::function<HRESULT()>> calls = {
      {"RegisterExtensionAs", [&] { return e->RegisterExtensionAs(nullptr); }},
      {"GetNProps", [&] { return e->GetNProps(nullptr); }},
      {"FindProp", [&] { return e->FindProp(name.Get(), nullptr); }},
      {"GetPropName", [&] { return e->GetPropName(0, 0, nullptr); }},
      {"GetPropVal", [&] { return e->GetPropVal(0, nullptr); }},
      {"IsPropReadable", [&] { return e->IsPropReadable(0, nullptr); }},
      {"IsPropWritable", [&] { return e->IsPropWritable(0, nullptr); }},
      {"GetNMethods", [&] { return e->GetNMethods(nullptr); }},
      {"FindMethod", [&] { return e->FindMethod(name.Get(), nullptr); }},
      {"GetMethodName", [&] { return e->GetMethodName(0, 0, nullptr); }},
      {"GetNParams", [&] { return e->GetNParams(0, nullptr); }},
      {"GetParamDefValue", [&] { return e->GetParamDefValue(0, 0, nullptr); }},
      {"HasRetVal", [&] { return e->HasRetVal(0, nullptr); }},
      {"CallAsFunc", [&] { return e->CallAsFunc(0, nullptr, &none); }},
      {"GetInfo", [&] { return object.initDone->GetInfo(nullptr); }},
      {"GetInfo of no array", [&] { return object.initDone->GetInfo(&none); }},
      {"QueryInterface", [&] { return object.initDone->QueryInterface(IInitDone::kIid, nullptr); }},
  };
  for (const auto& [what, call] : calls) EXPECT_EQ(call(), E_POINTER) << what;
}

// --- COM identity, lifetime and the layout a host calls through ---

TEST_F(Component, OffersItsTwoInterfacesAndOneIdentity) {
  Object object = Start(nullptr);
  ComPtr<IUnknown> viaInit = As<IUnknown>(object.initDone.Get());
  ComPtr<IUnknown> viaExtender = As<IUnknown>(object.extender.Get());
  ASSERT_TRUE(viaInit);
  EXPECT_EQ(viaInit.Get(), viaExtender.Get());
  EXPECT_TRUE(As<IInitDone>(object.extender.Get()));
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(object.initDone->QueryInterface(IDispatch::kIid, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(object.initDone->QueryInterface(IClassFactory::kIid, &other), E_NOINTERFACE);
}

TEST_F(Component, CanBeUnloadedOnlyWhenNoObjectAndNoLockIsLeft) {
  EXPECT_EQ(ServerCanUnloadNow(driver::CLSID_AddIn), REGDB_E_CLASSNOTREG) << "not loaded yet";
  ComPtr<IClassFactory> factory = Factory();
  ASSERT_TRUE(factory);
  EXPECT_EQ(ServerCanUnloadNow(driver::CLSID_AddIn), S_FALSE) << "a host holds the factory";
  ComPtr<IInitDone> object;
  ASSERT_EQ(factory->CreateInstance(nullptr, IInitDone::kIid, object.PutVoid()), S_OK);
  factory.Reset();
  EXPECT_EQ(ServerCanUnloadNow(driver::CLSID_AddIn), S_FALSE) << "an object is alive";
  object.Reset();
  EXPECT_EQ(ServerCanUnloadNow(driver::CLSID_AddIn), S_OK);

  factory = Factory();
  ASSERT_TRUE(factory);
  EXPECT_EQ(factory->LockServer(1), S_OK);
  factory.Reset();
  EXPECT_EQ(ServerCanUnloadNow(driver::CLSID_AddIn), S_FALSE) << "a server lock";
  // The unlock goes through a factory the host gets again; one unlock too many changes nothing.
  factory = Factory();
  ASSERT_TRUE(factory);
  EXPECT_EQ(factory->LockServer(0), S_OK);
  EXPECT_EQ(factory->LockServer(0), S_OK);
  factory.Reset();
  EXPECT_EQ(ServerCanUnloadNow(driver::CLSID_AddIn), S_OK);

  factory = Factory();
  ASSERT_TRUE(factory);
  EXPECT_EQ(factory->LockServer(1), S_OK);
  factory.Reset();
  EXPECT_EQ(ServerCanUnloadNow(driver::CLSID_AddIn), S_FALSE) << "the lock still counts after extra unlocks";
  factory = Factory();
  ASSERT_TRUE(factory);
  EXPECT_EQ(factory->LockServer(0), S_OK);
}

TEST_F(Component, ServesOnlyItsOwnClass) {
  ComPtr<IClassFactory> factory = Factory();
  ASSERT_TRUE(factory);
  ComPtr<IUnknown> bad;
  EXPECT_EQ(CoGetClassObject(IInitDone::kIid, CLSCTX_INPROC_SERVER, nullptr, IClassFactory::kIid, bad.PutVoid()),
            REGDB_E_CLASSNOTREG);
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(nullptr, IDispatch::kIid, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(factory->CreateInstance(nullptr, IInitDone::kIid, nullptr), E_POINTER);
  factory.Reset();
  EXPECT_EQ(ServerCanUnloadNow(driver::CLSID_AddIn), S_OK) << "a refused creation leaves no object behind";
}

// An object that aggregates the component, counting the references it is given.
struct Outer final : IUnknown {
  long references = 1;
  IUnknown* inner = nullptr;
  HRESULT COM_CALL QueryInterface(REFIID riid, void** object) override {
    if (riid == IUnknown::kIid) {
      *object = this;
      AddRef();
      return S_OK;
    }
    return inner->QueryInterface(riid, object);
  }
  ULONG COM_CALL AddRef() override { return static_cast<ULONG>(++references); }
  ULONG COM_CALL Release() override { return static_cast<ULONG>(--references); }
};

TEST_F(Component, CanBeAggregated) {
  ComPtr<IClassFactory> factory = Factory();
  ASSERT_TRUE(factory);
  Outer outer;
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(&outer, IInitDone::kIid, &object), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
  ASSERT_EQ(factory->CreateInstance(&outer, IUnknown::kIid, reinterpret_cast<void**>(&outer.inner)), S_OK);
  EXPECT_EQ(outer.references, 1) << "the inner object holds no reference on the outer one";

  IInitDone* initDone = nullptr;
  ASSERT_EQ(outer.inner->QueryInterface(IInitDone::kIid, reinterpret_cast<void**>(&initDone)), S_OK);
  EXPECT_EQ(outer.references, 2) << "an interface's reference counts on the outer object";
  ComPtr<IUnknown> identity = As<IUnknown>(initDone);
  EXPECT_EQ(identity.Get(), &outer) << "the identity is the outer object's";
  identity.Reset();
  initDone->Release();
  EXPECT_EQ(outer.references, 1);
  factory.Reset();
  EXPECT_EQ(ServerCanUnloadNow(driver::CLSID_AddIn), S_FALSE);
  EXPECT_EQ(outer.inner->Release(), 0u);
  EXPECT_EQ(ServerCanUnloadNow(driver::CLSID_AddIn), S_OK);
}

// A host that follows only the binary rules calls slot n of the table the object points at.
template <typename... Arguments>
HRESULT CallSlot(void* object, int slot, Arguments... arguments) {
  using Method = HRESULT(COM_CALL*)(void*, Arguments...);
  return reinterpret_cast<Method>((*static_cast<void***>(object))[slot])(object, arguments...);
}

TEST_F(Component, KeepsItsMethodsInThePublishedSlots) {
  Object object = Start(nullptr);
  void* e = object.extender.Get();
  Bstr sentText(u"SentText"), getVersion(u"GetVersion");
  BSTR name = nullptr;
  EXPECT_EQ(CallSlot(e, 3, &name), S_OK);  // RegisterExtensionAs
  EXPECT_EQ(BstrView(name), u"VorlanDCComSrv");
  SysFreeString(name);
  LONG number = 77;
  EXPECT_EQ(CallSlot(e, 5, sentText.Get(), &number), S_FALSE);  // FindProp
  EXPECT_EQ(CallSlot(e, 5, getVersion.Get(), &number), S_OK);
  EXPECT_EQ(number, 0);
  name = nullptr;
  EXPECT_EQ(CallSlot(e, 6, LONG{0}, LONG{1}, &name), S_OK);  // GetPropName
  EXPECT_EQ(BstrView(name), u"ПолучитьВерсию");
  SysFreeString(name);
  Variant value;
  EXPECT_EQ(CallSlot(e, 7, LONG{0}, value.Get()), S_OK);  // GetPropVal
  EXPECT_EQ(value->vt, VT_BSTR);
  BOOL flag = 77;
  EXPECT_EQ(CallSlot(e, 9, LONG{0}, &flag), S_OK);  // IsPropReadable
  EXPECT_EQ(CallSlot(e, 10, LONG{0}, &flag), S_FALSE);  // IsPropWritable
  EXPECT_EQ(CallSlot(e, 12, getVersion.Get(), &number), S_OK);  // FindMethod
  EXPECT_EQ(number, -1);
  EXPECT_EQ(CallSlot(e, 12, sentText.Get(), &number), S_OK);
  EXPECT_EQ(number, 0);
  name = nullptr;
  EXPECT_EQ(CallSlot(e, 13, LONG{0}, LONG{0}, &name), S_OK);  // GetMethodName
  EXPECT_EQ(BstrView(name), u"SentText");
  SysFreeString(name);
  LONG count = 0;
  EXPECT_EQ(CallSlot(e, 14, LONG{0}, &count), S_OK);  // GetNParams
  EXPECT_EQ(count, 2);
  Variant key, text, result;
  SetI4(key, 7);
  SetText(text, u"x");
  Parameters parameters({key.Get(), text.Get()});
  EXPECT_EQ(CallSlot(e, 17, LONG{0}, parameters.Get()), S_FALSE);  // CallAsProc
  EXPECT_EQ(CallSlot(e, 18, LONG{0}, result.Get(), parameters.Get()), S_OK);  // CallAsFunc
  EXPECT_EQ(result->lVal, 8);

  void* init = object.initDone.Get();
  SAFEARRAY* info = SafeArrayCreateVector(VT_VARIANT, 0, 1);
  EXPECT_EQ(CallSlot(init, 5, &info), S_OK);  // GetInfo
  EXPECT_EQ(static_cast<VARIANT*>(info->pvData)[0].lVal, 1000);
  SafeArrayDestroy(info);
  HostConnection host;
  EXPECT_EQ(CallSlot(init, 3, static_cast<IDispatch*>(host.Dispatch())), S_OK);  // Init
  EXPECT_EQ(CallSlot(init, 4), S_OK);                                             // Done
  EXPECT_EQ(host.Trace(), Joined(kInitCalls, kDoneReleases));
}

}  // namespace
