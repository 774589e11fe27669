// BSTR, VARIANT and SAFEARRAY as a host on Windows would see them in memory, and the
// conversion to text that the component applies to a host's parameters.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <locale>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/com/bstr.h"
#include "platform/com/safearray.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace {

using namespace com;

TEST(Bstr, KeepsItsByteLengthBeforeAndAZeroAfterTheText) {
  const char16_t text[] = {u'a', 0, u'b'};  // a zero inside the text is part of it
  BSTR s = SysAllocStringLen(text, 3);
  ASSERT_NE(s, nullptr);
  uint32_t prefix;
  std::memcpy(&prefix, reinterpret_cast<const char*>(s) - 4, 4);
  EXPECT_EQ(prefix, 6u);
  EXPECT_EQ(SysStringLen(s), 3u);
  EXPECT_EQ(SysStringByteLen(s), 6u);
  EXPECT_EQ(s[1], 0);
  EXPECT_EQ(s[2], u'b');
  EXPECT_EQ(s[3], 0);
  SysFreeString(s);

  BSTR z = SysAllocString(u"Привет");
  EXPECT_EQ(BstrView(z), u"Привет");
  SysFreeString(z);

  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(BstrView(nullptr), u"");
  SysFreeString(nullptr);
}

TEST(Variant, HasTheTagAtZeroAndTheValueAtEight) {
  EXPECT_EQ(offsetof(VARIANT, vt), 0u);
  EXPECT_EQ(offsetof(VARIANT, lVal), 8u);
  EXPECT_EQ(offsetof(VARIANT, bstrVal), 8u);
  EXPECT_EQ(sizeof(VARIANT), sizeof(void*) == 8 ? 24u : 16u);
  EXPECT_EQ(offsetof(SAFEARRAY, cDims), 0u);
  EXPECT_EQ(offsetof(SAFEARRAY, fFeatures), 2u);
  EXPECT_EQ(offsetof(SAFEARRAY, cbElements), 4u);
  EXPECT_EQ(offsetof(SAFEARRAY, cLocks), 8u);
  EXPECT_EQ(offsetof(SAFEARRAY, pvData), sizeof(void*) == 8 ? 16u : 12u);
  EXPECT_EQ(offsetof(SAFEARRAY, rgsabound), sizeof(void*) == 8 ? 24u : 16u);
  EXPECT_EQ(sizeof(SAFEARRAYBOUND), 8u);
}

// --- VariantChangeType to text ---

struct TextCase {
  const char* what;
  VARIANT value;
  std::u16string text;
};

VARIANT Make(VARTYPE type) {
  VARIANT v;
  VariantInit(&v);
  v.vt = type;
  return v;
}

std::vector<TextCase> TextCases() {
  std::vector<TextCase> cases;
  auto add = [&](const char* what, VARIANT v, std::u16string text) { cases.push_back({what, v, std::move(text)}); };
  VARIANT v = Make(VT_I1); v.cVal = -128; add("I1", v, u"-128");
  v = Make(VT_UI1); v.bVal = 255; add("UI1", v, u"255");
  v = Make(VT_I2); v.iVal = -32768; add("I2", v, u"-32768");
  v = Make(VT_UI2); v.uiVal = 65535; add("UI2", v, u"65535");
  v = Make(VT_I4); v.lVal = 5; add("I4", v, u"5");
  v = Make(VT_I4); v.lVal = std::numeric_limits<LONG>::min(); add("I4 min", v, u"-2147483648");
  v = Make(VT_UI4); v.ulVal = 4294967295u; add("UI4", v, u"4294967295");
  v = Make(VT_INT); v.intVal = -7; add("INT", v, u"-7");
  v = Make(VT_UINT); v.uintVal = 7; add("UINT", v, u"7");
  v = Make(VT_I8); v.llVal = std::numeric_limits<LONGLONG>::min(); add("I8", v, u"-9223372036854775808");
  v = Make(VT_UI8); v.ullVal = std::numeric_limits<ULONGLONG>::max(); add("UI8", v, u"18446744073709551615");
  v = Make(VT_R8); v.dblVal = 5.0; add("R8 whole", v, u"5");
  v = Make(VT_R8); v.dblVal = -0.0; add("R8 minus zero", v, u"0");
  v = Make(VT_R8); v.dblVal = 2.5; add("R8 half", v, u"2,5");
  v = Make(VT_R8); v.dblVal = 0.1; add("R8 tenth", v, u"0,1");
  v = Make(VT_R8); v.dblVal = 1.0 / 3; add("R8 15 digits", v, u"0,333333333333333");
  v = Make(VT_R8); v.dblVal = 123456789012345678.0; add("R8 large", v, u"1.23456789012346E+17");
  v = Make(VT_R8); v.dblVal = 100000000000000.0; add("R8 15-digit whole", v, u"100000000000000");
  v = Make(VT_R4); v.fltVal = 0.1f; add("R4 tenth", v, u"0,1");
  v = Make(VT_R4); v.fltVal = 5.0f; add("R4 whole", v, u"5");
  v = Make(VT_R8); v.dblVal = 1.5e-10; add("R8 exponent", v, u"1.5E-10");  // the exponent form keeps its point
  v = Make(VT_R8); v.dblVal = 2.5e14 + 0.5; add("R8 tie", v, u"250000000000001");  // away from zero
  v = Make(VT_BOOL); v.boolVal = VARIANT_TRUE; add("BOOL true", v, u"-1");
  v = Make(VT_BOOL); v.boolVal = VARIANT_FALSE; add("BOOL false", v, u"0");
  v = Make(VT_DATE); v.date = 46371.5; add("DATE", v, u"15.12.2026 12:00:00");
  v = Make(VT_DATE); v.date = 46371.0; add("DATE at midnight", v, u"15.12.2026");
  v = Make(VT_DATE); v.date = 0.375; add("DATE on day 0", v, u"09:00:00");
  v = Make(VT_DATE); v.date = -1.25; add("DATE before 1899-12-30", v, u"29.12.1899 06:00:00");
  v = Make(VT_DATE); v.date = -657434.0; add("DATE first", v, u"01.01.100");
  v = Make(VT_DATE); v.date = 2958465.999994; add("DATE last second", v, u"31.12.9999 23:59:59");
  v = Make(VT_EMPTY); add("empty", v, u"");
  return cases;
}

// As a Windows with Russian regional settings writes them (the Windows tests compare
// thousands more with the system's own conversion).
TEST(VariantChangeType, WritesNumbersBooleansAndDatesAsTheAutomationLibraryDoes) {
  for (TextCase& c : TextCases()) {
    Variant out;
    ASSERT_EQ(VariantChangeType(out.Get(), &c.value, 0, VT_BSTR), S_OK) << c.what;
    EXPECT_EQ(out->vt, VT_BSTR) << c.what;
    EXPECT_EQ(BstrView(out->bstrVal), c.text) << c.what;
  }
}

TEST(VariantChangeType, WritesRealsAsARussianWindowsDoesWhateverLocaleTheHostSet) {
  // A host may set its own decimal separator and digit grouping for C and for C++ streams
  // alike; the text stays the Russian Windows' one.
  const std::string savedC = std::setlocale(LC_ALL, nullptr);
  std::locale russian;
  try {
    russian = std::locale("ru_RU.UTF-8");
  } catch (const std::runtime_error&) {
    GTEST_SKIP() << "the locale ru_RU.UTF-8 is not installed (scripts/setup generates it)";
  }
  const std::locale savedCpp = std::locale::global(russian);
  std::setlocale(LC_ALL, "ru_RU.UTF-8");
  for (const auto& [real, text] :
       {std::pair{2.5, u"2,5"}, {100000000000000.0, u"100000000000000"}, {1.5e-10, u"1.5E-10"}}) {
    VARIANT value = Make(VT_R8);
    value.dblVal = real;
    Variant out;
    ASSERT_EQ(VariantChangeType(out.Get(), &value, 0, VT_BSTR), S_OK);
    EXPECT_EQ(BstrView(out->bstrVal), std::u16string(text));
  }
  std::locale::global(savedCpp);
  std::setlocale(LC_ALL, savedC.c_str());
}

TEST(VariantChangeType, CopiesTextAndFollowsReferences) {
  Variant text;
  text->vt = VT_BSTR;
  text->bstrVal = AllocBstr(u"COM1");
  Variant out;
  ASSERT_EQ(VariantChangeType(out.Get(), text.Get(), 0, VT_BSTR), S_OK);
  EXPECT_NE(out->bstrVal, text->bstrVal);  // a copy: both are freed
  EXPECT_EQ(BstrView(out->bstrVal), u"COM1");

  LONG number = 42;
  VARIANT byRef = Make(VT_I4 | VT_BYREF);
  byRef.byref = &number;
  ASSERT_EQ(VariantChangeType(out.Get(), &byRef, 0, VT_BSTR), S_OK);
  EXPECT_EQ(BstrView(out->bstrVal), u"42");

  // In place: the source's text is read before it is freed.
  ASSERT_EQ(VariantChangeType(text.Get(), text.Get(), 0, VT_BSTR), S_OK);
  EXPECT_EQ(BstrView(text->bstrVal), u"COM1");
  Variant number5;
  number5->vt = VT_I2;
  number5->iVal = 5;
  ASSERT_EQ(VariantChangeType(number5.Get(), number5.Get(), 0, VT_BSTR), S_OK);
  EXPECT_EQ(number5->vt, VT_BSTR);
  EXPECT_EQ(BstrView(number5->bstrVal), u"5");
}

TEST(VariantChangeType, FailsForWhatItCannotWriteAndLeavesTheTargetAlone) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 1);
  VARIANT arrayValue = Make(VT_ARRAY | VT_VARIANT);
  arrayValue.parray = array;
  VARIANT infinite = Make(VT_R8);
  infinite.dblVal = std::numeric_limits<double>::infinity();
  VARIANT nullRef = Make(VT_I4 | VT_BYREF);
  VARIANT early = Make(VT_DATE), late = Make(VT_DATE), notADate = Make(VT_DATE);
  early.date = -657435.0;
  late.date = 2958466.0;
  notADate.date = std::numeric_limits<double>::quiet_NaN();
  const VARIANT refused[] = {Make(VT_NULL), Make(VT_DISPATCH), Make(VT_UNKNOWN), Make(VT_CY),   Make(VT_ERROR),
                             arrayValue,     infinite,           nullRef,           early,         late,
                             notADate};
  for (const VARIANT& v : refused) {
    Variant out;
    out->vt = VT_I4;
    out->lVal = 77;
    EXPECT_TRUE(Failed(VariantChangeType(out.Get(), &v, 0, VT_BSTR))) << "type " << v.vt;
    EXPECT_EQ(out->vt, VT_I4) << "type " << v.vt;
    EXPECT_EQ(out->lVal, 77) << "type " << v.vt;
  }
  SafeArrayDestroy(array);

  VARIANT five = Make(VT_I4);
  five.lVal = 5;
  Variant out;
  EXPECT_EQ(VariantChangeType(out.Get(), &five, 0, VT_I4), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantChangeType(nullptr, &five, 0, VT_BSTR), E_POINTER);
  EXPECT_EQ(VariantChangeType(out.Get(), nullptr, 0, VT_BSTR), E_POINTER);
}

// An object that counts its references, to see that variants hold and let go of them.
struct Counted final : IUnknown {
  long refs = 1;
  HRESULT COM_CALL QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG COM_CALL AddRef() override { return static_cast<ULONG>(++refs); }
  ULONG COM_CALL Release() override { return static_cast<ULONG>(--refs); }
};

TEST(Variant, CopyAndClearOwnTextsAndReferences) {
  Counted object;
  {
    Variant held;
    held->vt = VT_UNKNOWN;
    held->punkVal = &object;
    object.AddRef();
    Variant copy;
    ASSERT_EQ(VariantCopy(copy.Get(), held.Get()), S_OK);
    EXPECT_EQ(object.refs, 3);
  }
  EXPECT_EQ(object.refs, 1);

  Variant text;
  text->vt = VT_BSTR;
  text->bstrVal = AllocBstr(u"text");
  Variant copy;
  copy->vt = VT_BSTR;
  copy->bstrVal = AllocBstr(u"old");  // replaced, and freed (the sanitizer build sees a leak otherwise)
  ASSERT_EQ(VariantCopy(copy.Get(), text.Get()), S_OK);
  EXPECT_NE(copy->bstrVal, text->bstrVal);
  EXPECT_EQ(BstrView(copy->bstrVal), u"text");
  EXPECT_EQ(VariantClear(copy.Get()), S_OK);
  EXPECT_EQ(copy->vt, VT_EMPTY);
}

// --- SAFEARRAY ---

TEST(SafeArray, IsAVectorOfVariantsWithBoundsChecks) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 1, 2);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->cDims, 1);
  EXPECT_EQ(array->cbElements, sizeof(VARIANT));
  EXPECT_TRUE(array->fFeatures & FADF_VARIANT);
  VARTYPE type = 0;
  ASSERT_EQ(SafeArrayGetVartype(array, &type), S_OK);
  EXPECT_EQ(type, VT_VARIANT);
  LONG lower = 0, upper = 0;
  ASSERT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
  ASSERT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(upper, 2);
  EXPECT_EQ(SafeArrayGetLBound(array, 2, &lower), DISP_E_BADINDEX);

  Variant text;
  text->vt = VT_BSTR;
  text->bstrVal = AllocBstr(u"second");
  LONG index = 2;
  ASSERT_EQ(SafeArrayPutElement(array, &index, text.Get()), S_OK);
  Variant out;
  ASSERT_EQ(SafeArrayGetElement(array, &index, out.Get()), S_OK);
  EXPECT_EQ(BstrView(out->bstrVal), u"second");
  EXPECT_NE(out->bstrVal, text->bstrVal);
  index = 1;
  Variant first;
  ASSERT_EQ(SafeArrayGetElement(array, &index, first.Get()), S_OK);
  EXPECT_EQ(first->vt, VT_EMPTY);  // a new array holds empty variants

  for (LONG outside : {0, 3, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()}) {
    EXPECT_EQ(SafeArrayGetElement(array, &outside, out.Get()), DISP_E_BADINDEX) << outside;
    EXPECT_EQ(SafeArrayPutElement(array, &outside, text.Get()), DISP_E_BADINDEX) << outside;
  }

  void* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
  EXPECT_EQ(static_cast<VARIANT*>(data)[1].vt, VT_BSTR);
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  ASSERT_EQ(SafeArrayUnaccessData(array), S_OK);
  EXPECT_EQ(SafeArrayUnaccessData(array), E_UNEXPECTED);
  // Destroying clears the elements: the text put in is freed (the sanitizer build checks).
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArray, CreatesOnlyVariantVectorsAndCopiesDeeply) {
  EXPECT_EQ(SafeArrayCreateVector(VT_I4, 0, 2), nullptr);
  SAFEARRAY* empty = SafeArrayCreateVector(VT_VARIANT, 0, 0);
  ASSERT_NE(empty, nullptr);
  LONG index = 0;
  Variant out;
  EXPECT_EQ(SafeArrayGetElement(empty, &index, out.Get()), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayDestroy(empty), S_OK);

  Variant holder;
  holder->vt = VT_ARRAY | VT_VARIANT;
  holder->parray = SafeArrayCreateVector(VT_VARIANT, 0, 1);
  Variant text;
  text->vt = VT_BSTR;
  text->bstrVal = AllocBstr(u"inside");
  ASSERT_EQ(SafeArrayPutElement(holder->parray, &index, text.Get()), S_OK);
  Variant copy;
  ASSERT_EQ(VariantCopy(copy.Get(), holder.Get()), S_OK);
  ASSERT_NE(copy->parray, holder->parray);
  ASSERT_EQ(SafeArrayGetElement(copy->parray, &index, out.Get()), S_OK);
  EXPECT_EQ(BstrView(out->bstrVal), u"inside");
}

}  // namespace
