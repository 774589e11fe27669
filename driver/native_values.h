#pragma once
// Values the platform passes to a Native component, turned into the driver's 8-bit text.
#include <ctime>
#include <string>

#include "driver/native_api.h"

namespace driver {

// The value as text, converted exactly as the COM component converts its parameters: each
// type is handed to the automation library's conversion to a string as its COM counterpart
// (a whole number becomes decimal text, a real loses trailing zeros, a date is a COM date),
// then the text goes to the ANSI code page of the calling thread. False, with `text`
// untouched, when the value has no text (types without a COM counterpart, or ones the
// conversion refuses).
bool NativeParameterText(const native::tVariant& value, std::string& text);

// The same conversion, the text left in UTF-16 as the platform gave it.
bool NativeParameterUtf16(const native::tVariant& value, std::u16string& text);

// A date of struct tm as a COM date: days since 30 December 1899, the time of day as the
// fraction (counted away from that day for dates before it).
double ComDateFromTm(const std::tm& tm);

}  // namespace driver
