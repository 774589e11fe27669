// SentText with parameter arrays whose lower bound lies at the ends of the index range,
// as a host may pass them: the two elements are read from the lower bound on, and an
// array whose second element has no index fails without sending.
#include <gtest/gtest.h>

#include <climits>

#include "platform/com/safearray.h"
#include "tests/driver/com_component/installed_component.h"

namespace {

using namespace com;
using namespace com_testing;

TEST(SentTextParameterBounds, ReadsFromTheLowerBoundAndRefusesAnArrayWithoutRoomForTheText) {
  InstalledComponent installed;
  ASSERT_EQ(installed.registered, S_OK);
  ComPtr<onec::IInitDone> object = installed.Create();
  ASSERT_TRUE(object);
  ASSERT_EQ(object->Init(nullptr), S_OK);  // no settings.ini: no displays, every key answers 8
  auto extender = As<onec::ILanguageExtender>(object.Get());
  ASSERT_TRUE(extender);

  struct Case {
    LONG lowerBound;
    bool called;
  };
  for (const Case c : {Case{INT_MIN, true}, Case{0, true}, Case{INT_MAX - 1, true}, Case{INT_MAX, false}}) {
    SAFEARRAY* parameters = SafeArrayCreateVector(VT_VARIANT, c.lowerBound, 2);
    ASSERT_NE(parameters, nullptr);
    auto* elements = static_cast<VARIANT*>(parameters->pvData);
    elements[0].vt = VT_I4;
    elements[0].lVal = 7;
    elements[1].vt = VT_BSTR;
    elements[1].bstrVal = AllocBstr(u"text");

    Variant result;
    const HRESULT hr = extender->CallAsFunc(0, result.Get(), &parameters);
    if (c.called) {
      EXPECT_EQ(hr, S_OK) << c.lowerBound;
      EXPECT_EQ(result->vt, VT_I4) << c.lowerBound;
      EXPECT_EQ(result->lVal, 8) << c.lowerBound;
    } else {
      EXPECT_EQ(hr, DISP_E_BADINDEX) << c.lowerBound;
      EXPECT_EQ(result->vt, VT_EMPTY) << c.lowerBound;
    }
    SafeArrayDestroy(parameters);
  }
  EXPECT_EQ(object->Done(), S_OK);
}

}  // namespace
