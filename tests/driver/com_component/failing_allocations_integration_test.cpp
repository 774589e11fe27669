// The component's methods when memory runs out anywhere inside them: each answers (Init
// success with an empty table, the others a failure code or their usual answer) and
// nothing thrown reaches the host.
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "platform/com/bstr.h"
#include "tests/driver/com_component/installed_component.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/pseudo_terminal.h"

namespace {

using namespace com;
using namespace com_testing;

struct Method {
  const char* name;
  std::function<HRESULT()> call;
  std::set<HRESULT> answers;
};

TEST(ComponentWhenMemoryRunsOut, EveryMethodAnswersWhicheverAllocationFails) {
  testing_support::PseudoTerminal display;
  InstalledComponent installed;
  ASSERT_EQ(installed.registered, S_OK);
  installed.WriteSettings(SerialDisplay(0, "5", display.SlavePath(), false));
  ComPtr<onec::IInitDone> object = installed.Create();
  ASSERT_TRUE(object);
  auto extender = As<onec::ILanguageExtender>(object.Get());
  ASSERT_TRUE(extender);

  Variant key, text;
  SetI4(key, 5);
  SetText(text, u"Товар\n1x2.34");
  Parameters parameters({key.Get(), text.Get()});
  ASSERT_EQ(object->Init(nullptr), S_OK);
  {
    Variant result;
    ASSERT_EQ(extender->CallAsFunc(0, result.Get(), parameters.Get()), S_OK);
    ASSERT_EQ(result->lVal, 0) << "the display works when memory does not run out";
  }

  Variant result;
  Bstr methodName(u"ОтправитьТекст");
  Bstr name;
  LONG number = 0;
  const Method methods[] = {
      {"Init", [&] { return object->Init(nullptr); }, {S_OK}},
      {"CallAsFunc",
       [&] {
         VariantClear(result.Get());
         const HRESULT hr = extender->CallAsFunc(0, result.Get(), parameters.Get());
         // A text cut short by the failure is answered as not sent.
         if (hr == S_OK && result->vt == VT_I4 && result->lVal != 0 && result->lVal != 1) return E_FAIL;
         return hr;
       },
       {S_OK, E_OUTOFMEMORY}},
      {"FindMethod", [&] { return extender->FindMethod(methodName.Get(), &number); }, {S_OK, E_OUTOFMEMORY}},
      {"GetMethodName",
       [&] {
         name = Bstr();
         return extender->GetMethodName(0, 1, name.Put());
       },
       {S_OK, E_OUTOFMEMORY}},
      {"GetPropVal",
       [&] {
         VariantClear(result.Get());
         return extender->GetPropVal(0, result.Get());
       },
       {S_OK, E_OUTOFMEMORY}},
  };
  long total = 0;
  for (const Method& method : methods)
    total += testing_support::FailEachAllocation(method.name, method.call, method.answers, [&] { display.Drain(0); });
  EXPECT_GT(total, 0) << "no method allocated anything: the test shows nothing";

  VariantClear(result.Get());
  ASSERT_EQ(object->Init(nullptr), S_OK);
  ASSERT_EQ(extender->CallAsFunc(0, result.Get(), parameters.Get()), S_OK);
  EXPECT_EQ(result->lVal, 0) << "the object still works afterwards";
  EXPECT_EQ(object->Done(), S_OK);
}

}  // namespace
