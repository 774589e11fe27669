// The exports when memory runs out anywhere inside them: each answers its failure code and
// nothing thrown reaches the caller, whichever allocation fails.
#include <dlfcn.h>

#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/driver_module.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/pseudo_terminal.h"

using testing_support::DriverModule;
using testing_support::PseudoTerminal;

namespace {

struct Call {
  const char* name;
  std::function<int32_t()> run;
  std::set<int32_t> answers;  // every answer the call may give when an allocation fails
};

}  // namespace

TEST(ExportsWhenMemoryRunsOut, EveryExportAnswersWhicheverAllocationFails) {
  PseudoTerminal display;
  DriverModule module;
  testing_support::WriteFile(module.Directory() + "/settings.ini",
                             "[VORLANCD0]\r\nfNum=1\r\nfComBaudRate=9600\r\nfComPortName=" + display.SlavePath() +
                                 "\r\n[VORLANCD1]\r\nfNum=2\r\nfIsComPort=0\r\nfHost=127.0.0.1\r\nfTCPPort=1\r\n");
  const auto vr1 = reinterpret_cast<DriverModule::Vr1>(module.Symbol("vr1"));
  ASSERT_NE(vr1, nullptr);
  const auto loaded = [&] {
    vr1();
    display.Drain(0);
  };
  ASSERT_EQ((vr1(), module.gw1(1, "Hello")), 0) << "the display works when memory does not run out";

  const std::string device = display.SlavePath();
  const Call calls[] = {
      // A table read halfway is left empty: vr1 still answers 0.
      {"vr1", [&] { return vr1(); }, {0}},
      {"gw1", [&] { return module.gw1(1, "Hello\nworld"); }, {0, 1}},
      {"aso1", [&] { return module.aso1(device.c_str(), 9600, 0, 0, "3", 0); }, {0, 1}},
  };
  for (const Call& call : calls) {
    const long failures = testing_support::FailEachAllocation(call.name, call.run, call.answers, loaded);
    EXPECT_GT(failures, 0) << call.name << " allocates nothing: the test shows nothing";
    // Nothing is left half done: no device stays held, the display takes the next text.
    loaded();
    EXPECT_EQ(module.gw1(1, "Hello"), 0) << "the module works after the failures in " << call.name;
    display.Drain(0);
  }
}
