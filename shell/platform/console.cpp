#include "shell/platform/console.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "shell/platform/pc.h"

namespace zoomling {
namespace {

constexpr std::uint8_t kForegroundAndBlinkBits = 0x8F;
constexpr std::uint8_t kBackgroundBits = 0x70;
constexpr int kBackgroundShift = 4;
constexpr std::uint8_t kCarriageReturn = '\r';
constexpr std::uint8_t kLineFeed = '\n';
constexpr std::uint8_t kBackspace = '\b';
constexpr std::uint8_t kBell = '\a';
// Pascal's field widths are bytes of a 255-byte string at most.
constexpr int kWidestField = 255;

TextCell& CellAt(TextScreen& text, int column, int row) {
  return text.cells[static_cast<std::size_t>((row - 1) * kTextColumns + (column - 1))];
}

void ScrollUp(TextScreen& text) {
  std::copy(text.cells.begin() + kTextColumns, text.cells.end(), text.cells.begin());
  std::fill(text.cells.end() - kTextColumns, text.cells.end(), TextCell{' ', text.attribute});
}

void NewLine(TextScreen& text) {
  if (text.cursor_row == kTextRows) {
    ScrollUp(text);
  } else {
    ++text.cursor_row;
  }
}

// Every double has a finite decimal expansion; this many places hold all of it.
constexpr int kExactDecimalPlaces = 1100;

// Fixed notation rounded half away from zero, as the PC's Pascal did (printf would round an exact
// half to even).
std::string FixedNotation(double value, int decimals) {
  if (!std::isfinite(value)) return std::to_string(value);
  std::string exact(static_cast<std::size_t>(std::snprintf(nullptr, 0, "%.*f", kExactDecimalPlaces, std::abs(value))), '\0');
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

void WriteField(const std::string& digits, int width) {
  const int padding = std::clamp(width, 0, kWidestField) - static_cast<int>(digits.size());
  Write(std::string(static_cast<std::size_t>(std::max(padding, 0)), ' ') + digits);
}

}  // namespace

void ClrScr() {
  Pc& pc = ThePc();
  pc.text.cells.fill(TextCell{' ', pc.text.attribute});
  pc.text.cursor_column = 1;
  pc.text.cursor_row = 1;
  ++pc.screen_generation;
}

void GotoXY(int column, int row) {
  // As the PC's console did, a position off the screen leaves the cursor where it is.
  if (column < 1 || column > kTextColumns || row < 1 || row > kTextRows) return;
  Pc& pc = ThePc();
  pc.text.cursor_column = column;
  pc.text.cursor_row = row;
  ++pc.screen_generation;
}

int WhereX() { return ThePc().text.cursor_column; }

int WhereY() { return ThePc().text.cursor_row; }

void TextColor(int color) {
  TextScreen& text = ThePc().text;
  text.attribute = static_cast<std::uint8_t>((text.attribute & kBackgroundBits) | (color & kForegroundAndBlinkBits));
}

void TextBackground(int color) {
  TextScreen& text = ThePc().text;
  text.attribute = static_cast<std::uint8_t>((text.attribute & kForegroundAndBlinkBits) |
                                             ((color & 7) << kBackgroundShift));
}

void Write(std::string_view text_bytes) {
  if (text_bytes.empty()) return;
  Pc& pc = ThePc();
  TextScreen& text = pc.text;
  for (char byte : text_bytes) {
    const auto code = static_cast<std::uint8_t>(byte);
    switch (code) {
      case kCarriageReturn:
        text.cursor_column = 1;
        break;
      case kLineFeed:
        NewLine(text);
        break;
      case kBackspace:
        if (text.cursor_column > 1) --text.cursor_column;
        break;
      case kBell:
        break;
      default:
        CellAt(text, text.cursor_column, text.cursor_row) = TextCell{code, text.attribute};
        if (++text.cursor_column > kTextColumns) {
          text.cursor_column = 1;
          NewLine(text);
        }
    }
  }
  ++pc.screen_generation;
}

void WriteLn(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void WriteInt(std::int32_t value, int width) { WriteField(std::to_string(value), width); }

void WriteReal(double value, int width, int decimals) {
  WriteField(FixedNotation(value, std::clamp(decimals, 0, kWidestField)), width);
}

}  // namespace zoomling
