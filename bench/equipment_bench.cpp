// What the equipment driver adds to each text of a sale: one StringOutputOnCustomerDisplay on
// a kept connection to a pseudo-terminal, called as the library's stand-in calls it, beside
// SentText of the COM component (its display keeping the same line open), in one run. A
// pseudo-terminal takes the 40 bytes at once, so the time is the driver's own (and the host
// side's call). Target: at most 1 % of the line time of 40 bytes at 9600 bit/s, 417 us.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/line_reader.h"
#include "driver/addin_identity.h"
#include "platform/unicode_text.h"
#include "sim/onec-host/component_session.h"
#include "sim/onec-host/equipment_library.h"
#include "sim/onec-host/host_connection.h"
#include "sim/onec-host/native_session.h"
#include "tests/com/installed_component.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace onec_host::native_abi;

const std::u16string kText = u"Сыр «Российский» весовой 0,452 кг\nИтого: 1\u00A0234,50";

// The one line both take turns on, with the display reading it.
struct Line {
  testing_support::PseudoTerminal pty;
  bench_support::LineReader reader{pty.MasterFd()};
};

Line& TheLine() {
  static Line line;
  return line;
}

void BM_StringOutputOnCustomerDisplay(benchmark::State& state) {
  onec_host::NativeSession session;
  std::string error;
  if (!session.Start(testing_support::BinDir() + "/libVorlanCDEquipment.so", error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::string id;
  {
    onec_host::EquipmentLibrary library(session, false);
    if (!library.Connect({{"ConnectionType", "COM"},
                          {"Port", TheLine().pty.SlavePath()},
                          {"Speed", "9600"},
                          {"KeepConnection", "true"}},
                         id) ||
        !library.Show(id, kText)) {
      state.SkipWithError("the display did not take the first text");
      return;
    }
  }
  std::u16string deviceId(id.begin(), id.end()), text = kText;
  Variant parameters[2] = {EmptyVariant(), EmptyVariant()};
  SetString(parameters[0], deviceId);
  SetString(parameters[1], text);
  for (auto _ : state) {
    Variant result = EmptyVariant();
    if (!session.CallFunction(u"ВывестиСтрокуНаДисплейПокупателя", parameters, 2, result, error) ||
        session.TakeValue(result) != "true") {
      state.SkipWithError("a text was not shown");
      break;
    }
  }
  {
    onec_host::EquipmentLibrary library(session, false);
    library.Disconnect(id);
  }
  session.Finish(false, error);
}
BENCHMARK(BM_StringOutputOnCustomerDisplay)->Unit(benchmark::kMicrosecond);

void BM_SentText(benchmark::State& state) {
  com_testing::InstalledComponent installed;
  installed.WriteSettings(com_testing::SerialDisplay(0, "5", TheLine().pty.SlavePath(), true));
  onec_host::HostConnection connection;
  std::string error, answer;
  {
    onec_host::ComponentSession session(connection);
    if (installed.registered != com::S_OK || !session.Start(driver::kVersionIndependentProgId, error)) {
      state.SkipWithError(("the component did not start: " + error).c_str());
      return;
    }
    const std::string text = platform::unicode::Utf16ToUtf8(kText);
    for (auto _ : state) {
      if (!session.Send("5", text, false, answer, error) || answer != "0") {
        state.SkipWithError(("a text was not sent: " + answer + error).c_str());
        break;
      }
    }
    session.Finish(false, error);
  }
}
BENCHMARK(BM_SentText)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
