#include "platform/com/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>

#include "platform/com/variant.h"

namespace com {
namespace {

std::u16string Widen(const char* begin, const char* end) { return std::u16string(begin, end); }

template <typename Integer>
std::u16string IntegerText(Integer value) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return Widen(buf, r.ptr);
}

// Two digits, with a leading zero.
void AppendTwoDigits(std::u16string& out, int value) {
  out += static_cast<char16_t>(u'0' + value / 10);
  out += static_cast<char16_t>(u'0' + value % 10);
}

// At most `digits` significant digits, no trailing zeros ("5" for 5.0), the exponent form for
// very large or small values ("1E+20", "1.5E-10"); a plain number gets the decimal comma.
// As the library rounds: the exact value to the nearest, a tie away from zero ("2,5" with
// two digits is "3").
HRESULT RealText(double value, int digits, std::u16string& out) {
  if (!std::isfinite(value)) return DISP_E_OVERFLOW;
  if (value == 0) {  // also -0
    out.assign(1, u'0');
    return S_OK;
  }
  // Every digit of the exact value (a double has at most 767 significant ones), as "d.ddde+XX":
  // a stream in the classic locale writes "%.*e" whatever locale the host set, and every
  // compiler we build with has it (Debian 11's has no to_chars for reals).
  std::ostringstream written;
  written.imbue(std::locale::classic());
  written << std::scientific << std::setprecision(780) << std::fabs(value);
  const std::string exact = written.str();
  const size_t e = exact.find('e');
  int exponent = 0;
  std::from_chars(exact.data() + e + 1 + (exact[e + 1] == '+'), exact.data() + exact.size(), exponent);
  std::string significant(1, exact[0]);
  significant.append(exact, 2, e - 2);
  if (significant[static_cast<size_t>(digits)] >= '5') {
    int at = digits - 1;
    while (at >= 0 && significant[static_cast<size_t>(at)] == '9') significant[static_cast<size_t>(at--)] = '0';
    if (at < 0) {
      significant.insert(significant.begin(), '1');
      ++exponent;
    } else {
      ++significant[static_cast<size_t>(at)];
    }
  }
  significant.resize(static_cast<size_t>(digits));
  significant.erase(significant.find_last_not_of('0') + 1);
  // Appended piece by piece: GCC 12 warns wrongly about a string built with operator+.
  std::string text = value < 0 ? "-" : "";
  if (exponent < -4 || exponent >= digits) {
    text += significant[0];
    if (significant.size() > 1) text.append(1, '.').append(significant, 1);
    text += exponent < 0 ? "E-" : "E+";
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) text += '0';
    text += std::to_string(magnitude);
  } else if (exponent < 0) {
    text.append("0,").append(static_cast<size_t>(-exponent - 1), '0').append(significant);
  } else {
    const size_t whole = static_cast<size_t>(exponent) + 1;
    if (significant.size() <= whole) {
      text.append(significant).append(whole - significant.size(), '0');
    } else {
      text.append(significant, 0, whole).append(1, ',').append(significant, whole);
    }
  }
  out = Widen(text.data(), text.data() + text.size());
  return S_OK;
}

struct CivilDate {
  long long year;
  int month, day;
};

// The calendar date of a day counted from 1970-01-01 (proleptic Gregorian calendar).
CivilDate CivilFromDays(long long days) {
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long dayOfEra = days - era * 146097;
  const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long shiftedMonth = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  return {yearOfEra + era * 400 + (month <= 2), month, day};
}

constexpr long long kComDayOf1970 = 25569;  // 1970-01-01 as a COM date

HRESULT DateText(double date, std::u16string& out) {
  if (!IsComDate(date)) return E_INVALIDARG;  // a NaN fails the comparisons too
  const double whole = std::trunc(date);
  // The time of day counts away from the day, also before 30.12.1899. As the library does,
  // a hair is added first, so that a time a rounding error short of a second shows it.
  double part = std::fabs(date - whole) + 1e-11;
  if (part >= 1.0) part -= 1e-11;
  part *= 24;
  int hour = static_cast<int>(part);
  part = (part - hour) * 60;
  int minute = static_cast<int>(part);
  part = (part - minute) * 60;
  int second = static_cast<int>(part);
  long long day = static_cast<long long>(whole);
  // To the nearest second: the carry may reach the next day.
  if (part - second >= 0.5 && ++second == 60) {
    second = 0;
    if (++minute == 60) {
      minute = 0;
      if (++hour == 24) {
        hour = 0;
        ++day;
      }
    }
  }
  // The day 0 shows only its time, midnight only its date.
  const bool showDate = whole != 0;
  const bool showTime = !showDate || date != whole;
  out.clear();
  if (showDate) {
    const CivilDate civil = CivilFromDays(day - kComDayOf1970);
    AppendTwoDigits(out, civil.day);
    out += u'.';
    AppendTwoDigits(out, civil.month);
    out += u'.';
    out += IntegerText(civil.year);
  }
  if (showTime) {
    if (showDate) out += u' ';
    AppendTwoDigits(out, hour);
    out += u':';
    AppendTwoDigits(out, minute);
    out += u':';
    AppendTwoDigits(out, second);
  }
  return S_OK;
}

}  // namespace

HRESULT ValueText(VARTYPE type, const void* value, std::u16string& text) {
  switch (type) {
    case VT_EMPTY: text.clear(); return S_OK;
    case VT_I1: text = IntegerText(*static_cast<const int8_t*>(value)); return S_OK;
    case VT_UI1: text = IntegerText(*static_cast<const uint8_t*>(value)); return S_OK;
    case VT_I2: text = IntegerText(*static_cast<const int16_t*>(value)); return S_OK;
    case VT_UI2: text = IntegerText(*static_cast<const uint16_t*>(value)); return S_OK;
    case VT_I4:
    case VT_INT: text = IntegerText(*static_cast<const int32_t*>(value)); return S_OK;
    case VT_UI4:
    case VT_UINT: text = IntegerText(*static_cast<const uint32_t*>(value)); return S_OK;
    case VT_I8: text = IntegerText(*static_cast<const int64_t*>(value)); return S_OK;
    case VT_UI8: text = IntegerText(*static_cast<const uint64_t*>(value)); return S_OK;
    case VT_R4: return RealText(*static_cast<const float*>(value), 7, text);
    case VT_R8: return RealText(*static_cast<const double*>(value), 15, text);
    // Any 16-bit value, as the library writes it: VARIANT_TRUE is "-1".
    case VT_BOOL: text = IntegerText(*static_cast<const VARIANT_BOOL*>(value)); return S_OK;
    case VT_DATE: return DateText(*static_cast<const double*>(value), text);
    default: return DISP_E_TYPEMISMATCH;
  }
}

}  // namespace com
