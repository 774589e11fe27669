#include <gtest/gtest.h>

#include <clocale>

#include "admin/core/update_message.h"

TEST(UpdateMessage, WeightAndPriceLine) {
  struct Case {
    uint32_t w;
    int32_t l;
    const char* line;
  } cases[] = {
      {1234, 12345, "T  Вес:1.234;  Цена:123.45"},
      {1000, -100, "T  Вес:1;  Цена:-1"},
      {0, 0, "T  Вес:0;  Цена:0"},
      {1, 1, "T  Вес:0.001;  Цена:0.01"},
      {4294967295u, INT32_MIN, "T  Вес:4294967.295;  Цена:-21474836.48"},
      {10, 10, "T  Вес:0.01;  Цена:0.1"},
  };
  for (const auto& c : cases) EXPECT_EQ(admin::WeightPriceLine("T", c.w, c.l), c.line) << c.w << " " << c.l;
}

TEST(UpdateMessage, DecimalPointWhateverTheLocale) {
  // A locale with a decimal comma, where the system has one.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma installed";
  EXPECT_EQ(admin::FormatGeneralNumber(1.5), "1.5");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(UpdateMessage, GeneralFormFifteenDigits) {
  EXPECT_EQ(admin::FormatGeneralNumber(0.1 + 0.2), "0.3");
  EXPECT_EQ(admin::FormatGeneralNumber(123456789012345678.0), "1.23456789012346e+17");
  EXPECT_EQ(admin::FormatGeneralNumber(-0.0), "0");
}
