#pragma once
// The update message (weight and price) as the main window logs it.
#include <cstdint>
#include <string>

namespace admin {

// The tool's name for the message; its socket in the user's runtime directory has it.
inline constexpr char kUpdateMessageName[] = "WM_UPDATE_VORLANCD1CDRIVER_V1_0_0";

// The shortest general decimal form with at most 15 significant digits, "." as the
// separator whatever the locale, no trailing zeros: 1.234, 123.45, -1, 1.
std::string FormatGeneralNumber(double value);

// timestamp + "  Вес:" + wParam/1000 + ";  Цена:" + lParam/100.
std::string WeightPriceLine(const std::string& timestamp, uint32_t wParam, int32_t lParam);

}  // namespace admin
