#include "admin/core/update_message.h"

#include <charconv>

namespace admin {

std::string FormatGeneralNumber(double value) {
  char buffer[64];
  // to_chars does not look at the locale, unlike printf's "%g".
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  std::string text(buffer, result.ptr);
  return text == "-0" ? "0" : text;
}

std::string WeightPriceLine(const std::string& timestamp, uint32_t wParam, int32_t lParam) {
  return timestamp + "  Вес:" + FormatGeneralNumber(wParam * 0.001) + ";  Цена:" + FormatGeneralNumber(lParam * 0.01);
}

}  // namespace admin
