// Values the platform passes, turned into the driver's text as the COM component turns its
// parameters; COM dates from struct tm.
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "driver/native_api/native_values.h"

namespace {

using driver::native_api::NativeParameterUtf16;
using native::tVariant;

tVariant Empty() {
  tVariant v;
  std::memset(&v, 0, sizeof v);
  return v;
}

TEST(NativeParameterUtf16, ConvertsAsTheComComponentConverts) {
  std::u16string cyrillic = u"Товар", foreign = u"日€";
  struct Case {
    const char* what;
    tVariant value;
    const char16_t* text;  // null: refused
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, auto set, const char16_t* text) {
    tVariant v = Empty();
    set(v);
    cases.push_back({what, v, text});
  };
  const auto date = [](int year, int month, int day, int hour) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    return tm;
  };
  add("I4", [](tVariant& v) { v.vt = native::VTYPE_I4; v.lVal = -42; }, u"-42");
  add("I2", [](tVariant& v) { v.vt = native::VTYPE_I2; v.shortVal = 7; }, u"7");
  add("I8", [](tVariant& v) { v.vt = native::VTYPE_I8; v.llVal = 1234567890123LL; }, u"1234567890123");
  add("UI4", [](tVariant& v) { v.vt = native::VTYPE_UI4; v.ulVal = 4000000000u; }, u"4000000000");
  add("UI1", [](tVariant& v) { v.vt = native::VTYPE_UI1; v.ui8Val = 200; }, u"200");
  add("whole R8", [](tVariant& v) { v.vt = native::VTYPE_R8; v.dblVal = 5.0; }, u"5");
  // A Windows with Russian regional settings writes a decimal comma.
  add("R8 with a fraction", [](tVariant& v) { v.vt = native::VTYPE_R8; v.dblVal = 1234.5; }, u"1234,5");
  add("R4", [](tVariant& v) { v.vt = native::VTYPE_R4; v.fltVal = 0.25f; }, u"0,25");
  add("empty", [](tVariant& v) { v.vt = native::VTYPE_EMPTY; }, u"");
  add("true", [](tVariant& v) { v.vt = native::VTYPE_BOOL; v.bVal = true; }, u"-1");
  add("false", [](tVariant& v) { v.vt = native::VTYPE_BOOL; v.bVal = false; }, u"0");
  add("a boolean byte that is neither 0 nor 1", [](tVariant& v) {
    v.vt = native::VTYPE_BOOL;
    const unsigned char byte = 2;
    std::memcpy(&v.bVal, &byte, 1);
  }, u"-1");
  add("date", [](tVariant& v) { v.vt = native::VTYPE_DATE; v.date = 46371.5; }, u"15.12.2026 12:00:00");
  add("date at midnight", [](tVariant& v) { v.vt = native::VTYPE_DATE; v.date = 46371.0; }, u"15.12.2026");
  add("TM", [&](tVariant& v) { v.vt = native::VTYPE_TM; v.tmVal = date(2026, 12, 15, 12); }, u"15.12.2026 12:00:00");
  add("TM in year 10000", [&](tVariant& v) { v.vt = native::VTYPE_TM; v.tmVal = date(10000, 1, 1, 0); }, nullptr);
  add("TM with the smallest day", [&](tVariant& v) {
    v.vt = native::VTYPE_TM;
    v.tmVal = date(2026, 12, 15, 12);
    v.tmVal.tm_mday = std::numeric_limits<int>::min();
  }, nullptr);
  add("TM with every field at its largest", [](tVariant& v) {
    v.vt = native::VTYPE_TM;
    v.tmVal.tm_year = v.tmVal.tm_mon = v.tmVal.tm_mday = v.tmVal.tm_hour = v.tmVal.tm_min = v.tmVal.tm_sec =
        std::numeric_limits<int>::max();
  }, nullptr);
  add("date before the year 100", [](tVariant& v) { v.vt = native::VTYPE_DATE; v.date = -657435.0; }, nullptr);
  add("null", [](tVariant& v) { v.vt = native::VTYPE_NULL; }, nullptr);
  add("Cyrillic PWSTR", [&](tVariant& v) {
    v.vt = native::VTYPE_PWSTR;
    v.wstr.pwstrVal = cyrillic.data();
    v.wstr.wstrLen = 3;  // the length counts, not the terminator
  }, u"Тов");
  add("characters the code page lacks", [&](tVariant& v) {
    v.vt = native::VTYPE_PWSTR;
    v.wstr.pwstrVal = foreign.data();
    v.wstr.wstrLen = 2;
  }, u"日€");
  add("empty PWSTR without a pointer", [](tVariant& v) { v.vt = native::VTYPE_PWSTR; }, u"");
  add("PWSTR with a length but no pointer", [](tVariant& v) {
    v.vt = native::VTYPE_PWSTR;
    v.wstr.wstrLen = 3;
  }, nullptr);
  add("PSTR", [](tVariant& v) { v.vt = native::VTYPE_PSTR; v.str.pstrVal = const_cast<char*>("5"); v.str.strLen = 1; },
      nullptr);
  add("BLOB", [](tVariant& v) { v.vt = native::VTYPE_BLOB; }, nullptr);
  add("interface", [](tVariant& v) { v.vt = native::VTYPE_INTERFACE; }, nullptr);
  add("vector", [](tVariant& v) { v.vt = native::VTYPE_VECTOR | native::VTYPE_I4; }, nullptr);
  add("by reference", [](tVariant& v) { v.vt = native::VTYPE_BYREF | native::VTYPE_I4; }, nullptr);
  add("NaN", [](tVariant& v) {
    v.vt = native::VTYPE_R8;
    v.dblVal = std::numeric_limits<double>::quiet_NaN();
  }, nullptr);
  for (const Case& c : cases) {
    std::u16string converted;
    std::u16string_view text = u"untouched";
    const bool done = NativeParameterUtf16(c.value, converted, text);
    if (c.text == nullptr) {
      EXPECT_FALSE(done) << c.what;
      EXPECT_EQ(text, u"untouched") << c.what;
    } else {
      EXPECT_TRUE(done) << c.what;
      EXPECT_EQ(text, c.text) << c.what;
    }
  }
}

TEST(NativeParameterUtf16, ReadsAStringWhereThePlatformKeepsIt) {
  std::u16string big(1 << 20, u'ж');
  tVariant v = Empty();
  v.vt = native::VTYPE_PWSTR;
  v.wstr.pwstrVal = big.data();
  v.wstr.wstrLen = static_cast<uint32_t>(big.size());
  std::u16string converted;
  std::u16string_view text;
  ASSERT_TRUE(NativeParameterUtf16(v, converted, text));
  EXPECT_EQ(text.data(), big.data());
  EXPECT_EQ(text.size(), big.size());
  EXPECT_TRUE(converted.empty());
}

TEST(ComDateFromTm, CountsDaysFrom1899AndTheTimeAsTheFraction) {
  struct Case {
    int year, month, day, hour, minute;
    double date;
  };
  const Case cases[] = {
      {1899, 12, 30, 0, 0, 0.0},        {1900, 1, 1, 12, 0, 2.5},     {2026, 12, 15, 6, 0, 46371.25},
      {1899, 12, 29, 6, 0, -1.25},      {1800, 1, 1, 0, 0, -36522.0}, {2000, 2, 29, 18, 0, 36585.75},
      {2026, 13, 1, 0, 0, 46388.0},  // month 13 carries into January of the next year
      {100, 1, 1, 0, 0, -657434.0},     {9999, 12, 31, 0, 0, 2958465.0},
  };
  for (const Case& c : cases) {
    std::tm tm{};
    tm.tm_year = c.year - 1900;
    tm.tm_mon = c.month - 1;
    tm.tm_mday = c.day;
    tm.tm_hour = c.hour;
    tm.tm_min = c.minute;
    const std::optional<double> date = driver::native_api::ComDateFromTm(tm);
    ASSERT_TRUE(date) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_DOUBLE_EQ(*date, c.date) << c.year << "-" << c.month << "-" << c.day;
  }
  // What no COM date holds: before the year 100, after 9999, a field of days or more at the
  // ends of int (2^31 seconds are only 68 years).
  for (const int field : {0, 1, 2, 3}) {
    for (const int extreme : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
      std::tm tm{};
      tm.tm_year = 126;
      tm.tm_mday = 15;
      int* fields[] = {&tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour};
      *fields[field] = extreme;
      EXPECT_FALSE(driver::native_api::ComDateFromTm(tm)) << "field " << field << " at " << extreme;
    }
  }
  std::tm year99{};
  year99.tm_year = 99 - 1900;
  year99.tm_mon = 11;
  year99.tm_mday = 31;
  year99.tm_hour = 23;
  EXPECT_FALSE(driver::native_api::ComDateFromTm(year99));
}

}  // namespace
