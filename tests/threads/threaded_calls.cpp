#include "tests/threads/threaded_calls.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>

#include "driver/addin_identity.h"
#include "driver/onec.h"
#include "platform/com/activation.h"
#include "platform/library.h"
#include "platform/unicode_text.h"
#include "sim/onec-host/host_connection.h"
#include "sim/onec-host/native_session.h"

#ifdef _WIN32
#define EXPORT_CALL __stdcall
#else
#define EXPORT_CALL
#endif

namespace threads_testing {
namespace {

using platform::unicode::Utf16ToUtf8;
using platform::unicode::Utf8ToUtf16;

constexpr size_t kRow = 20;
constexpr size_t kFrame = 2 * kRow;
constexpr char kVersion[] = "1.0.1 (20.11.2017)";

enum class Step { Send5, Send6, ChangeSettings, ReadProperty };

// Every thread runs through all steps, each from a different place, so that changes of the
// settings meet sends of the other threads.
Step StepOf(int thread, int round) {
  switch ((thread + round) % 6) {
    case 0: return Step::ChangeSettings;
    case 3: return Step::ReadProperty;
    case 1:
    case 4: return Step::Send5;
    default: return Step::Send6;
  }
}

int32_t KeyOf(Step step) { return step == Step::Send5 ? 5 : 6; }

void Answered(CallsOutcome& out, int32_t key, const std::string& text, const std::string& call, long answer) {
  if (answer == 0) out.sent.push_back(std::to_string(key) + " " + text);
  else out.problems.push_back(call + " with display " + std::to_string(key) + " answered " + std::to_string(answer));
}

// All threads start together and run their rounds; the outcomes are joined in thread order.
template <typename Body>
CallsOutcome RunThreads(const ThreadedCalls& calls, Body body) {
  std::vector<CallsOutcome> each(static_cast<size_t>(calls.threads));
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < calls.threads; ++t) {
    threads.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      for (int r = 0; r < calls.rounds; ++r) body(t, r, StepOf(t, r), each[static_cast<size_t>(t)]);
    });
  }
  go = true;
  for (auto& thread : threads) thread.join();
  CallsOutcome all;
  for (auto& one : each) {
    all.sent.insert(all.sent.end(), one.sent.begin(), one.sent.end());
    all.problems.insert(all.problems.end(), one.problems.begin(), one.problems.end());
  }
  return all;
}

// Opens the module; false, with the reason among the problems, when it does not load.
bool Loaded(platform::SharedLibrary& library, const std::string& module, CallsOutcome& outcome) {
  std::string error;
  if (library.Open(module, error)) return true;
  outcome.problems.push_back("load: " + error);
  return false;
}

// --- Native values, laid out as the platform passes them ---

namespace native = onec_host::native_abi;

native::Variant EmptyValue() {
  native::Variant v;
  std::memset(&v, 0, sizeof v);
  return v;
}

native::Variant IntegerValue(int32_t value) {
  native::Variant v = EmptyValue();
  std::memcpy(v.value, &value, sizeof value);
  v.type = native::kI4;
  return v;
}

// Points into `text`, which the caller keeps.
native::Variant StringValue(const std::u16string& text) {
  native::Variant v = EmptyValue();
  const char16_t* pointer = text.c_str();
  const uint32_t length = static_cast<uint32_t>(text.size());
  std::memcpy(v.value, &pointer, sizeof pointer);
  std::memcpy(v.value + sizeof pointer, &length, sizeof length);
  v.type = native::kPwstr;
  return v;
}

template <typename Result, typename... Args>
Result Extender(void* object, native::LanguageExtenderSlot slot, Args... args) {
  return native::Call<Result>(object, native::kLanguageExtender, slot, args...);
}

}  // namespace

std::string TextOf(int thread, int round) { return "t" + std::to_string(thread) + " r" + std::to_string(round); }

std::string SettingsWith(int port5, int port6, bool sixFirst) {
  const auto section = [](int index, int number, int port, bool keep) {
    return "[VORLANCD" + std::to_string(index) + "]\r\nfNum=" + std::to_string(number) +
           "\r\nfIsComPort=0\r\nfHost=127.0.0.1\r\nfTCPPort=" + std::to_string(port) +
           "\r\nfLeaveConnect=" + (keep ? "1" : "0") + "\r\n";
  };
  return sixFirst ? section(0, 6, port6, true) + section(1, 5, port5, false)
                  : section(0, 5, port5, false) + section(1, 6, port6, true);
}

CallsOutcome CallNative(const std::string& module, const std::vector<std::string>& settings, const ThreadedCalls& calls) {
  CallsOutcome outcome;
  onec_host::NativeSession session;
  std::string error;
  if (!session.Start(module, error) || !session.SetSettingsFile(settings.front(), true, error)) {
    outcome.problems.push_back("start: " + error);
    return outcome;
  }
  void* object = session.Object();
  const long method = Extender<long>(object, native::kFindMethod, u"SentText");
  const long property = Extender<long>(object, native::kFindProp, u"SettingsFile");
  CallsOutcome threaded = RunThreads(calls, [&](int t, int r, Step step, CallsOutcome& out) {
    switch (step) {
      case Step::Send5:
      case Step::Send6: {
        const std::string text = TextOf(t, r);
        const std::u16string wide = Utf8ToUtf16(text);
        native::Variant parameters[2] = {IntegerValue(KeyOf(step)), StringValue(wide)};
        native::Variant result = EmptyValue();
        const bool ok = Extender<bool>(object, native::kCallAsFunc, method, &result, parameters, 2L);
        int32_t answer = -1;
        if (ok && result.type == native::kI4) std::memcpy(&answer, result.value, sizeof answer);
        Answered(out, KeyOf(step), text, "SentText", answer);
        break;
      }
      case Step::ChangeSettings: {
        const std::u16string path = Utf8ToUtf16(settings[static_cast<size_t>(t + r) % settings.size()]);
        native::Variant value = StringValue(path);
        if (!Extender<bool>(object, native::kSetPropVal, property, &value))
          out.problems.push_back("SettingsFile was not taken");
        break;
      }
      case Step::ReadProperty: {
        native::Variant value = EmptyValue();
        const bool ok = Extender<bool>(object, native::kGetPropVal, property, &value);
        std::string path = "(no text)";
        if (value.type == native::kPwstr) {
          char16_t* text = nullptr;
          uint32_t length = 0;
          std::memcpy(&text, value.value, sizeof text);
          std::memcpy(&length, value.value + sizeof text, sizeof length);
          if (text != nullptr) path = Utf16ToUtf8(std::u16string_view(text, length));
          session.Memory().Free(text);
        }
        bool known = false;
        for (const std::string& file : settings) known = known || path == file;
        if (!ok || !known) out.problems.push_back("SettingsFile read as " + path);
        break;
      }
    }
  });
  outcome = std::move(threaded);
  if (!session.Finish(false, error)) outcome.problems.push_back("finish: " + error);
  return outcome;
}

CallsOutcome CallCom(const std::string& module, const ThreadedCalls& calls) {
  using namespace com;
  CallsOutcome outcome;
  platform::SharedLibrary library;
  if (!Loaded(library, module, outcome)) return outcome;
  auto getClassObject = reinterpret_cast<DllGetClassObjectFunction>(library.Symbol("DllGetClassObject"));
  auto canUnloadNow = reinterpret_cast<DllCanUnloadNowFunction>(library.Symbol("DllCanUnloadNow"));
  onec_host::HostConnection connection;
  {
    ComPtr<IClassFactory> factory;
    ComPtr<onec::IInitDone> initDone;
    ComPtr<onec::ILanguageExtender> extender;
    if (getClassObject == nullptr || canUnloadNow == nullptr ||
        Failed(getClassObject(driver::CLSID_AddIn, IClassFactory::kIid, factory.PutVoid())) ||
        Failed(factory->CreateInstance(nullptr, onec::IInitDone::kIid, initDone.PutVoid())) ||
        Failed(initDone->QueryInterface(onec::ILanguageExtender::kIid, extender.PutVoid())) ||
        initDone->Init(connection.Dispatch()) != S_OK) {
      outcome.problems.push_back("the object could not be made and initialised");
      return outcome;
    }
    outcome = RunThreads(calls, [&](int t, int r, Step step, CallsOutcome& out) {
      switch (step) {
        case Step::Send5:
        case Step::Send6: {
          const std::string text = TextOf(t, r);
          SAFEARRAY* parameters = SafeArrayCreateVector(VT_VARIANT, 0, 2);
          auto* elements = static_cast<VARIANT*>(parameters->pvData);
          elements[0].vt = VT_I4;
          elements[0].lVal = KeyOf(step);
          elements[1].vt = VT_BSTR;
          elements[1].bstrVal = AllocBstr(Utf8ToUtf16(text));
          Variant result;
          const HRESULT hr = extender->CallAsFunc(0, result.Get(), &parameters);
          Answered(out, KeyOf(step), text, "SentText", hr == S_OK && result->vt == VT_I4 ? result->lVal : -1);
          SafeArrayDestroy(parameters);
          break;
        }
        case Step::ChangeSettings:
          if (initDone->Init(connection.Dispatch()) != S_OK) out.problems.push_back("Init failed");
          break;
        case Step::ReadProperty: {
          Variant value;
          const HRESULT hr = extender->GetPropVal(0, value.Get());
          if (hr != S_OK || value->vt != VT_BSTR || Utf16ToUtf8(BstrView(value->bstrVal)) != kVersion)
            out.problems.push_back("GetVersion did not read as the version");
          break;
        }
      }
    });
    initDone->Done();
  }
  if (connection.OutstandingReferences() != 0)
    outcome.problems.push_back("the object kept " + std::to_string(connection.OutstandingReferences()) +
                               " references to the host's connection");
  if (canUnloadNow() != S_OK) outcome.problems.push_back("DllCanUnloadNow: the module is still in use");
  return outcome;
}

CallsOutcome CallExports(const std::string& module, int port5, const ThreadedCalls& calls) {
  using Vr1 = int32_t(EXPORT_CALL*)();
  using Gw1 = int32_t(EXPORT_CALL*)(int32_t, const char*);
  using Aso1 = int32_t(EXPORT_CALL*)(const char*, int32_t, int32_t, int32_t, const char*, int32_t);
  using Version = int32_t(EXPORT_CALL*)(char*, int32_t);
  CallsOutcome outcome;
  platform::SharedLibrary library;
  if (!Loaded(library, module, outcome)) return outcome;
  auto vr1 = reinterpret_cast<Vr1>(library.Symbol("vr1"));
  auto gw1 = reinterpret_cast<Gw1>(library.Symbol("gw1"));
  auto aso1 = reinterpret_cast<Aso1>(library.Symbol("aso1"));
  auto version = reinterpret_cast<Version>(library.Symbol("GetVersionScalesDLL"));
  if (vr1 == nullptr || gw1 == nullptr || aso1 == nullptr || version == nullptr) {
    outcome.problems.push_back("the module lacks an export");
    return outcome;
  }
  vr1();
  return RunThreads(calls, [&](int t, int r, Step step, CallsOutcome& out) {
    switch (step) {
      case Step::Send5:
      case Step::Send6: {
        const std::string text = TextOf(t, r);
        Answered(out, KeyOf(step), text, "gw1", gw1(KeyOf(step), text.c_str()));
        break;
      }
      case Step::ChangeSettings: {
        const int32_t answer = r % 2 == 0 ? vr1() : aso1("127.0.0.1", port5, 0, 1, "5", 0);
        if (answer != 0) out.problems.push_back((r % 2 == 0 ? "vr1" : "aso1") + std::string(" answered ") +
                                                std::to_string(answer));
        break;
      }
      case Step::ReadProperty: {
        char buffer[100] = {};
        if (version(buffer, sizeof buffer) != 0 || std::string(buffer) != kVersion)
          out.problems.push_back("GetVersionScalesDLL did not give the version");
        break;
      }
    }
  });
}

std::vector<std::string> CheckReceived(const std::vector<std::string>& sent, const std::vector<std::string>& display5,
                                       const std::vector<std::string>& display6) {
  std::vector<std::string> faults;
  std::multiset<std::string> expected[2];
  for (const std::string& line : sent) expected[line.rfind("5 ", 0) == 0 ? 0 : 1].insert(line.substr(2));
  const auto check = [&](const std::vector<std::string>& connections, int number, std::multiset<std::string>& texts) {
    const std::string display = "display " + std::to_string(number);
    for (size_t c = 0; c < connections.size(); ++c) {
      const std::string& bytes = connections[c];
      const std::string connection = display + ", connection " + std::to_string(c + 1);
      if (bytes.size() % kFrame != 0)
        faults.push_back(connection + ": " + std::to_string(bytes.size()) + " bytes, not whole frames");
      // Display 5 does not keep its link: each text opens one of its own.
      if (number == 5 && bytes.size() > kFrame)
        faults.push_back(connection + ": " + std::to_string(bytes.size()) + " bytes on a link for one text");
      for (size_t at = 0; at + kFrame <= bytes.size(); at += kFrame) {
        const std::string row1 = bytes.substr(at, kRow), row2 = bytes.substr(at + kRow, kRow);
        const size_t first = row1.find_first_not_of(' ');
        const std::string text = first == std::string::npos ? "" : row1.substr(first, row1.find_last_not_of(' ') + 1 - first);
        std::string centred(kRow, ' ');
        if (text.size() <= kRow) centred.replace((kRow - text.size()) / 2, text.size(), text);
        const auto found = texts.find(text);
        if (row1 != centred || row2 != std::string(kRow, ' ') || found == texts.end()) {
          faults.push_back(connection + ": |" + row1 + "|" + row2 + "| was not a text sent to it");
          continue;
        }
        texts.erase(found);
      }
    }
    for (const std::string& text : texts) faults.push_back(display + " never received \"" + text + "\"");
  };
  check(display5, 5, expected[0]);
  check(display6, 6, expected[1]);
  return faults;
}

}  // namespace threads_testing
