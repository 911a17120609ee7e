#include "shell/platform/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zoomling {
namespace {

// Pascal's field widths are bytes of a 255-byte string at most.
constexpr int kWidestField = 255;

// Every double has a finite decimal expansion; this many places hold all of it.
constexpr int kExactDecimalPlaces = 1100;

// Fixed notation rounded half away from zero, as the PC's Pascal did (printf would round an exact
// half to even).
std::string FixedNotation(double value, int decimals) {
  if (!std::isfinite(value)) return std::to_string(value);
  std::string exact(static_cast<std::size_t>(std::snprintf(nullptr, 0, "%.*f", kExactDecimalPlaces, std::abs(value))),
                    '\0');
  std::snprintf(exact.data(), exact.size() + 1, "%.*f", kExactDecimalPlaces, std::abs(value));
  const std::size_t whole_digits = exact.find('.');
  const auto kept_decimals = static_cast<std::size_t>(decimals);
  std::string digits = exact.substr(0, whole_digits) + exact.substr(whole_digits + 1, kept_decimals);
  if (exact[whole_digits + 1 + kept_decimals] >= '5') {
    std::size_t index = digits.size();
    while (index > 0 && digits[index - 1] == '9') digits[--index] = '0';
    if (index == 0) {
      digits = '1' + digits;
    } else {
      ++digits[index - 1];
    }
  }
  if (kept_decimals > 0) digits.insert(digits.size() - kept_decimals, 1, '.');
  const bool shows_zero = digits.find_first_not_of("0.") == std::string::npos;
  return (value < 0 && !shows_zero ? "-" : "") + digits;
}

std::string RightAligned(const std::string& digits, int width) {
  const int padding = std::clamp(width, 0, kWidestField) - static_cast<int>(digits.size());
  return std::string(static_cast<std::size_t>(std::max(padding, 0)), ' ') + digits;
}

}  // namespace

std::string IntegerText(std::int64_t value, int width) { return RightAligned(std::to_string(value), width); }

std::string FixedText(double value, int width, int decimals) {
  return RightAligned(FixedNotation(value, std::clamp(decimals, 0, kWidestField)), width);
}

}  // namespace zoomling
