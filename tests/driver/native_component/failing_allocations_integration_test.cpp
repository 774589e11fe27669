// The Native object's SentText when memory runs out anywhere inside it: the call succeeds and
// answers a result code, as the COM component's CallAsFunc does, and nothing thrown reaches
// the platform.
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "driver/native_component/native_addin.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace native;

// A value of the given type, set by `set`.
template <typename Set>
tVariant Value(TYPEVAR type, Set set) {
  tVariant v;
  std::memset(&v, 0, sizeof v);
  v.vt = type;
  set(v);
  return v;
}

constexpr int32_t kRefused = -1;   // CallAsFunc answered false
constexpr int32_t kNoNumber = -2;  // it answered true without a result code

TEST(NativeComponentWhenMemoryRunsOut, SentTextAnswersAResultCodeWhicheverAllocationFails) {
  testing_support::PseudoTerminal display;
  testing_support::TempDir dir;
  const std::string settings = dir.File("settings.ini");
  testing_support::WriteFile(settings, "[VORLANCD0]\nfNum=5\nfIsComPort=1\nfComBaudRate=9600\nfComPortName=" +
                                           display.SlavePath() + "\n");
  driver::native_component::CNativeAddIn object(settings);
  ASSERT_TRUE(object.Init(nullptr));

  // A number for the text: its text is made by the conversion, too long to be kept without
  // an allocation.
  tVariant parameters[] = {Value(VTYPE_I4, [](tVariant& v) { v.lVal = 5; }),
                           Value(VTYPE_R8, [](tVariant& v) { v.dblVal = 1234567.125; })};
  const std::function<int32_t()> call = [&] {
    tVariant result = Value(VTYPE_I4, [](tVariant& v) { v.lVal = 12345; });
    if (!object.CallAsFunc(0, &result, parameters, 2)) return kRefused;
    return result.vt == VTYPE_I4 ? result.lVal : kNoNumber;
  };
  ASSERT_EQ(call(), 0) << "the display works when memory does not run out";
  display.Drain(0);

  // A text cut short by the failure is answered as not sent.
  const long failures = testing_support::FailEachAllocation<int32_t>("CallAsFunc", call, {0, 1}, [&] { display.Drain(0); });
  EXPECT_GT(failures, 0) << "SentText allocated nothing: the test shows nothing";

  display.Drain(0);
  EXPECT_EQ(call(), 0) << "the object still works afterwards";
  EXPECT_NE(display.Read(40).find("1234567"), std::string::npos);
  object.Done();
}

}  // namespace
