// value-text-compare: changes each value of a table (booleans, dates, reals and integers,
// fixed ones at the edges and pseudo-random ones) to text twice: with the system's
// VariantChangeTypeEx in Russian regional settings (LCID 1049), and with the conversion the
// Linux build uses (com::ValueText). One line per value on which the two disagree, then
// "agreed N of M"; exit status 0 when they all agree.
#include "platform/com/value_text.h"

#include <windows.h>
#include <oleauto.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr LCID kRussian = 1049;

struct Value {
  VARTYPE type;
  double real = 0;      // VT_R8, VT_R4, VT_DATE
  long long whole = 0;  // VT_BOOL and the integers
};

std::string Utf8(const std::u16string& text) {
  std::string out(text.size() * 3 + 1, '\0');
  const int n = WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<const wchar_t*>(text.data()),
                                    static_cast<int>(text.size()), out.data(), static_cast<int>(out.size()), nullptr,
                                    nullptr);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

// Both conversions of one value: its text, or "error 0x..." when the conversion refused it.
std::string SystemText(const Value& v) {
  VARIANT in, out;
  VariantInit(&in);
  VariantInit(&out);
  in.vt = v.type;
  switch (v.type) {
    case VT_R8: in.dblVal = v.real; break;
    case VT_R4: in.fltVal = static_cast<float>(v.real); break;
    case VT_DATE: in.date = v.real; break;
    case VT_BOOL: in.boolVal = static_cast<VARIANT_BOOL>(v.whole); break;
    case VT_I2: in.iVal = static_cast<SHORT>(v.whole); break;
    case VT_I4: in.lVal = static_cast<LONG>(v.whole); break;
    case VT_UI4: in.ulVal = static_cast<ULONG>(v.whole); break;
    default: in.llVal = v.whole; break;
  }
  const HRESULT hr = VariantChangeTypeEx(&out, &in, kRussian, 0, VT_BSTR);
  char code[32];
  std::snprintf(code, sizeof code, "error 0x%08lX", static_cast<unsigned long>(hr));
  if (FAILED(hr)) return code;
  const std::u16string text(reinterpret_cast<const char16_t*>(out.bstrVal), SysStringLen(out.bstrVal));
  VariantClear(&out);
  return Utf8(text);
}

std::string OurText(const Value& v) {
  std::u16string text;
  const float single = static_cast<float>(v.real);
  const auto shortValue = static_cast<int16_t>(v.whole);
  const auto integer = static_cast<int32_t>(v.whole);
  const auto unsignedValue = static_cast<uint32_t>(v.whole);
  const long long wide = v.whole;
  const void* value = &wide;
  switch (v.type) {
    case VT_R8:
    case VT_DATE: value = &v.real; break;
    case VT_R4: value = &single; break;
    case VT_BOOL:
    case VT_I2: value = &shortValue; break;
    case VT_I4: value = &integer; break;
    case VT_UI4: value = &unsignedValue; break;
    default: break;
  }
  const long hr = com::ValueText(v.type, value, text);
  char code[32];
  std::snprintf(code, sizeof code, "error 0x%08lX", static_cast<unsigned long>(hr));
  return hr < 0 ? code : Utf8(text);
}

// A repeatable sequence of numbers in [0, 1).
struct Sequence {
  uint64_t state = 0x9E3779B97F4A7C15u;
  double Next() {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  }
};

std::vector<Value> Values() {
  std::vector<Value> values;
  for (long long b : {-32768LL, -1LL, 0LL, 1LL, 2LL, 32767LL}) values.push_back({VT_BOOL, 0, b});
  for (long long i : {-32768LL, 0LL, 32767LL}) values.push_back({VT_I2, 0, i});
  for (long long i : {-2147483648LL, -5LL, 7LL, 2147483647LL}) values.push_back({VT_I4, 0, i});
  values.push_back({VT_UI4, 0, 4294967295LL});
  values.push_back({VT_I8, 0, -9223372036854775807LL - 1});

  // Dates at the edges of the range and of the day, the rounding of a second, the day 0.
  const double dates[] = {46371.5, 46371.0, 0.0, 0.5, -0.5, -1.25, 1.0 / 86400, 0.5 / 86400, 0.49 / 86400,
                          0.999999, 46371.99999999, -657434.0, -657434.5, -657434.99, -657434.999999,
                          -657435.0, 2958465.0, 2958465.999988, 2958465.999994, 2958465.999995,
                          2958465.99999999, 2958466.0, 1e10, -1e10, 45000.375, 45000.0000057, 45000.0000058,
                          2.0, -2.0, 1.0, -1.0, -0.999999, -1.999999, 1e-12, -1e-12, 36522.0, -36522.0,
                          -36523.0, -328716.0, -657000.0, 100.25, 0.0416666666666667, 45657.999999};
  for (double d : dates) values.push_back({VT_DATE, d});
  Sequence random;
  for (int i = 0; i < 3000; ++i) values.push_back({VT_DATE, -657434.0 + random.Next() * (2958465.0 + 657434.0)});
  // Whole days and times of day alone.
  for (int i = 0; i < 300; ++i) values.push_back({VT_DATE, std::floor(-657434.0 + random.Next() * 3615899.0)});
  for (int i = 0; i < 300; ++i) values.push_back({VT_DATE, random.Next()});

  const double reals[] = {1234.5, 5.0, 0.1, 1e20, 1.5e-10, -0.0, 123456789012345678.0, 1e15, 1e16, 1e14, 0.0001,
                          0.00001, 1234567.125, 3.14159265358979, -2.5, 1e21, 99999999999999.9, 999999999999999.0,
                          0.5, 123456789012345.6, 12345678901234.56, 0.000123456789012345678, 9.99999999999999e-5,
                          1e100, -1e-300, 4.9e-324, 1.7976931348623157e308, 100.0, 1.0 / 3};
  for (double r : reals) values.push_back({VT_R8, r});
  for (int i = 0; i < 2000; ++i) {
    const double sign = random.Next() < 0.5 ? -1 : 1;
    const double value = sign * random.Next() * std::pow(10.0, std::floor(random.Next() * 44) - 22);
    values.push_back({VT_R8, value});
    values.push_back({VT_R4, value});
  }
  const double singles[] = {1234.5, 0.1, 3.4e38, 1e7, 1e6, 1234567.0, 12345678.0, 1e-5, 0.0001, 1.17549435e-38,
                            1.4e-45, 9999999.0, 123456.7, 0.3};
  for (double r : singles) values.push_back({VT_R4, r});
  return values;
}

const char* TypeName(VARTYPE type) {
  switch (type) {
    case VT_BOOL: return "BOOL";
    case VT_DATE: return "DATE";
    case VT_R8: return "R8";
    case VT_R4: return "R4";
    default: return "integer";
  }
}

}  // namespace

int main() {
  const std::vector<Value> values = Values();
  size_t agreed = 0;
  for (const Value& v : values) {
    const std::string system = SystemText(v), ours = OurText(v);
    if (system == ours) {
      ++agreed;
      continue;
    }
    std::printf("%s %.17g (%lld): system \"%s\", ours \"%s\"\n", TypeName(v.type), v.real, v.whole, system.c_str(),
                ours.c_str());
  }
  std::printf("agreed %zu of %zu\n", agreed, values.size());
  std::fflush(stdout);
  return agreed == values.size() ? 0 : 1;
}
