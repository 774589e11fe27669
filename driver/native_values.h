#pragma once
// Values the platform passes to a Native component, turned into text.
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "driver/native_api.h"

namespace driver {

// The value as UTF-16 text, converted exactly as the COM component converts its parameters:
// a string is read where the platform keeps it (`text` points into it, whatever its length);
// any other type is handed to the automation library's conversion to a string as its COM
// counterpart (a whole number becomes decimal text, a real loses trailing zeros, a boolean
// is VARIANT_TRUE or VARIANT_FALSE, a date is a COM date), with the text kept in `converted`.
// False, with `text` untouched, when the value has no text (types without a COM
// counterpart, dates a COM date cannot hold, or values the conversion refuses).
bool NativeParameterUtf16(const native::tVariant& value, std::u16string& converted, std::u16string_view& text);

// The same conversion, the text copied into `text`.
bool NativeParameterUtf16(const native::tVariant& value, std::u16string& text);

// A date of struct tm as a COM date: days since 30 December 1899, the time of day as the
// fraction (counted away from that day for dates before it). Fields out of their ranges
// carry over, as mktime would take them; none when the date lies outside what a COM date
// holds (1 January 100 to 31 December 9999).
std::optional<double> ComDateFromTm(const std::tm& tm);

}  // namespace driver
