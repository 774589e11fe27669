#include "driver/native_values.h"

#include <cstring>

#include "platform/com/value_text.h"
#include "platform/com/variant.h"

namespace driver {
namespace {

using namespace native;

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
long long DaysFromCivil(long long year, unsigned month, unsigned day) {
  year -= month <= 2;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

// The COM counterpart of a value; false when it has none.
bool ToComVariant(const tVariant& value, com::VARIANT* out) {
  using namespace com;
  switch (value.vt) {
    case VTYPE_EMPTY: out->vt = VT_EMPTY; return true;
    case VTYPE_NULL: out->vt = VT_NULL; return true;
    case VTYPE_I1: out->vt = VT_I1; out->cVal = value.i8Val; return true;
    case VTYPE_I2: out->vt = VT_I2; out->iVal = value.shortVal; return true;
    case VTYPE_I4: out->vt = VT_I4; out->lVal = value.lVal; return true;
    case VTYPE_INT: out->vt = VT_INT; out->intVal = value.intVal; return true;
    case VTYPE_I8: out->vt = VT_I8; out->llVal = value.llVal; return true;
    case VTYPE_UI1: out->vt = VT_UI1; out->bVal = value.ui8Val; return true;
    case VTYPE_UI2: out->vt = VT_UI2; out->uiVal = value.ushortVal; return true;
    case VTYPE_UI4: out->vt = VT_UI4; out->ulVal = value.ulVal; return true;
    case VTYPE_UINT: out->vt = VT_UINT; out->uintVal = value.uintVal; return true;
    case VTYPE_UI8: out->vt = VT_UI8; out->ullVal = value.ullVal; return true;
    case VTYPE_R4: out->vt = VT_R4; out->fltVal = value.fltVal; return true;
    case VTYPE_R8: out->vt = VT_R8; out->dblVal = value.dblVal; return true;
    case VTYPE_ERROR: out->vt = VT_ERROR; out->scode = value.errCode; return true;
    case VTYPE_BOOL: {
      // The platform's byte may hold any value: anything but zero is true.
      unsigned char byte = 0;
      std::memcpy(&byte, &value.bVal, sizeof byte);
      out->vt = VT_BOOL;
      out->boolVal = byte != 0 ? VARIANT_TRUE : VARIANT_FALSE;
      return true;
    }
    case VTYPE_DATE: out->vt = VT_DATE; out->date = value.date; return true;
    case VTYPE_TM: {
      const std::optional<double> date = ComDateFromTm(value.tmVal);
      if (!date) return false;
      out->vt = VT_DATE;
      out->date = *date;
      return true;
    }
    // Strings are read where they are; 8-bit strings, binary data, interfaces, vectors: no
    // COM parameter is like them.
    default: return false;
  }
}

}  // namespace

std::optional<double> ComDateFromTm(const std::tm& tm) {
  // Every field widened first: the platform's fields may hold any int.
  const long long month = tm.tm_mon;
  const long long year = 1900LL + tm.tm_year + (month >= 0 ? month / 12 : (month - 11) / 12);
  const unsigned monthOfYear = static_cast<unsigned>(((month % 12) + 12) % 12) + 1;
  const long long days =
      DaysFromCivil(year, monthOfYear, 1) + (static_cast<long long>(tm.tm_mday) - 1) - DaysFromCivil(1899, 12, 30);
  const long long seconds = 3600LL * tm.tm_hour + 60LL * tm.tm_min + tm.tm_sec;
  const long long total = days * 86400 + seconds;
  const long long wholeDays = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
  const double fraction = static_cast<double>(total - wholeDays * 86400) / 86400.0;
  // Before the epoch day the fraction counts away from zero, as COM dates do.
  const double date =
      wholeDays >= 0 ? static_cast<double>(wholeDays) + fraction : static_cast<double>(wholeDays) - fraction;
  if (!com::IsComDate(date)) return std::nullopt;
  return date;
}

bool NativeParameterUtf16(const tVariant& value, std::u16string& converted, std::u16string_view& text) {
  if (value.vt == VTYPE_PWSTR) {
    if (value.wstr.pwstrVal == nullptr && value.wstr.wstrLen != 0) return false;
    text = value.wstr.pwstrVal != nullptr ? std::u16string_view(value.wstr.pwstrVal, value.wstr.wstrLen)
                                          : std::u16string_view();
    return true;
  }
  com::Variant parameter;
  if (!ToComVariant(value, parameter.Get())) return false;
  com::Variant changed;
  if (com::Failed(com::VariantChangeType(changed.Get(), parameter.Get(), 0, com::VT_BSTR))) return false;
  converted = com::BstrView(changed->bstrVal);
  text = converted;
  return true;
}

bool NativeParameterUtf16(const tVariant& value, std::u16string& text) {
  std::u16string converted;
  std::u16string_view view;
  if (!NativeParameterUtf16(value, converted, view)) return false;
  text = view;
  return true;
}

}  // namespace driver
