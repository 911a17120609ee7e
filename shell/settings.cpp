#include "shell/settings.h"

namespace zoomling {
namespace {

constexpr std::size_t kLongestText = 255;

std::string_view CutToText(std::string_view text) { return text.substr(0, kLongestText); }

bool IsDigit(char byte) { return byte >= '0' && byte <= '9'; }

}  // namespace

// Digits accumulate in 16-bit two's complement: the number is read modulo 65536.
std::int16_t ParseInt(std::string_view text) {
  std::uint16_t value = 0;
  for (char byte : CutToText(text)) {
    if (IsDigit(byte)) value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(byte - '0'));
  }
  return static_cast<std::int16_t>(value);
}

// Every digit after the first point counts as a decimal, wherever further points stand.
double ParseReal(std::string_view text) {
  double value = 0.0;
  bool point_seen = false;
  std::int16_t decimals = 0;
  for (char byte : CutToText(text)) {
    if (byte == '.') {
      point_seen = true;
    } else if (IsDigit(byte)) {
      value = value * 10.0 + static_cast<unsigned char>(byte) - 48.0;
      if (point_seen) ++decimals;
    }
  }
  return value / PowerOfTen(10.0, decimals);
}

double PowerOfTen(double base, std::int16_t count) {
  double result = 1.0;
  for (std::int16_t i = 0; i < count; ++i) result *= base;
  return result;
}

}  // namespace zoomling
