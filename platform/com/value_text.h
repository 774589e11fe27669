#pragma once
// The text of a value as the automation library of a Windows with Russian regional
// settings writes it (VariantChangeType to VT_BSTR): integers in decimal; reals with at most
// 7 (4-byte) or 15 (8-byte) significant digits and a decimal comma, "1234,5", where the
// exponent form keeps its point, "1.5E-10"; a boolean as its number, "-1" or "0"; a date as
// "15.12.2026 12:00:00", the date alone at midnight ("15.12.2026"), the time alone on the
// day 0 (30.12.1899). Pure code, the same on every system: the Linux build converts with it,
// and a Windows test program compares it with the system's own conversion.
#include <string>

#include "platform/com/types.h"

namespace com {

// COM dates are days since 30 December 1899; the library writes those that lie after
// 31 December 99 and before 1 January 10000, counted with their time of day.
constexpr double kFirstComDate = -657435.0;  // exclusive
constexpr double kLastComDate = 2958466.0;   // exclusive
constexpr bool IsComDate(double date) { return date > kFirstComDate && date < kLastComDate; }

// `value` points at a value of `type` (VT_EMPTY, the integer types, VT_R4, VT_R8, VT_BOOL,
// VT_DATE). DISP_E_TYPEMISMATCH for any other type, E_INVALIDARG for a date outside the
// range above (or not a number), DISP_E_OVERFLOW for a real that is not finite.
HRESULT ValueText(VARTYPE type, const void* value, std::u16string& text);

}  // namespace com
