/*
 * Checks how settings text becomes numbers. ParseInt and ParseReal report no error: a minus sign
 * or a letter is passed over, so "-20" gives 20 and text without digits gives 0. The last test
 * sends numbers out as text and back, so formatting and parsing must keep in step.
 */
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/platform/number_text.h"

namespace zoomling {
namespace {

struct IntCase {
  const char* text;
  std::int16_t value;
};

TEST(ParseInt, SkipsEveryNonDigitAndWrapsAtSixteenBits) {
  // Only the low 16 bits stay, read as signed: 70000 - 65536 = 4464, while 40000 comes out
  // negative.
  const IntCase cases[] = {
      {"50", 50},  {"-20", 20},  {"1a2", 12}, {"", 0}, {"abc", 0}, {"70000", 4464}, {"40000", 40000 - 65536},
      {"3.7", 37}, {"65536", 0},
  };
  for (const IntCase& c : cases) EXPECT_EQ(ParseInt(c.text), c.value) << '"' << c.text << '"';
}

struct RealCase {
  const char* text;
  double value;
};

TEST(ParseReal, EveryDigitAfterTheFirstPointIsADecimal) {
  const RealCase cases[] = {
      {"2", 2.0},    {"2.00", 2.0}, {"1.50", 1.5}, {".5", 0.5}, {"3.", 3.0},          {"1.2.3", 1.23},
      {"-0.5", 0.5}, {"1,5", 15.0}, {"abc", 0.0},  {"", 0.0},   {"0.03125", 0.03125},
  };
  for (const RealCase& c : cases) EXPECT_DOUBLE_EQ(ParseReal(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseReal, ReadsOnlyTheFirst255Bytes) {
  std::string text(255, '1');
  text += "9999";
  EXPECT_EQ(ParseInt(text), ParseInt(std::string(255, '1')));
  EXPECT_DOUBLE_EQ(ParseReal(text), ParseReal(std::string(255, '1')));
}

TEST(PowerOfTen, MultipliesCountTimesAndIsOneForNoneOrLess) {
  EXPECT_DOUBLE_EQ(PowerOfTen(10.0, 3), 1000.0);
  EXPECT_DOUBLE_EQ(PowerOfTen(10.0, 0), 1.0);
  EXPECT_DOUBLE_EQ(PowerOfTen(10.0, -4), 1.0);
  EXPECT_DOUBLE_EQ(PowerOfTen(2.0, 5), 32.0);
}

// What the settings batch file writes reads back as the same delay and, to two decimals, precision.
TEST(Settings, BatchFileNumbersReadBack) {
  // The tolerance is half of the last decimal kept: 2.6666 is written as 2.67, which is 0.0034
  // off, where cutting it to 2.66 would fail.
  const std::pair<int, double> settings[] = {{50, 2.0}, {30, 1.5}, {0, 0.03125}, {120, 2.6666}, {7, 11.0}};
  for (const auto& [delay_ms, precision] : settings) {
    const std::string precision_text = FixedText(precision, 2, 2);
    EXPECT_EQ(ParseInt(std::to_string(delay_ms)), delay_ms);
    EXPECT_NEAR(ParseReal(precision_text), precision, 0.005) << precision_text;
  }
}

}  // namespace
}  // namespace zoomling
