/*
 * Keeps an 80 x 25 text screen in the memory of the simulated PC, with a cursor counted from 1 and
 * one attribute for colours. Output goes through Write, which stores cells, moves the cursor and
 * scrolls at the bottom; the line and number calls only prepare text for it. Calls also spend
 * simulated time, and those that change cells or the cursor raise screen_generation.
 */
#include "shell/platform/console.h"

#include <algorithm>
#include <string>

#include "shell/platform/invariant.h"
#include "shell/platform/number_text.h"
#include "shell/platform/pc.h"

namespace zoomling {
namespace {

constexpr std::uint8_t kForegroundAndBlinkBits = 0x8F;
constexpr std::uint8_t kBackgroundBits = 0x70;
constexpr int kBackgroundShift = 4;
constexpr int kBackgroundColors = 0x07;
constexpr std::uint8_t kCarriageReturn = '\r';
constexpr std::uint8_t kLineFeed = '\n';
constexpr std::uint8_t kBackspace = '\b';
constexpr std::uint8_t kBell = '\a';

TextCell& CellAt(TextScreen& text, int column, int row) {
  // Row 25, column 80 is index 24 * 80 + 79 = 1999, the last cell.
  CheckInvariant(column >= 1 && column <= kTextColumns && row >= 1 && row <= kTextRows,
                 "a text cell beyond the 80 x 25 screen");
  return text.cells[static_cast<std::size_t>((row - 1) * kTextColumns + (column - 1))];
}

// Every row but the top one moves up.
constexpr std::uint64_t kRowsMovedByAScroll = kTextRows - 1;

void ScrollUp(TextScreen& text) {
  Spend(Cost::kRowScroll, kRowsMovedByAScroll);
  // The ranges overlap, which a forward copy allows because the target starts before the source.
  std::copy(text.cells.begin() + kTextColumns, text.cells.end(), text.cells.begin());
  std::fill(text.cells.end() - kTextColumns, text.cells.end(), TextCell{' ', text.attribute});
}

void NewLine(TextScreen& text) {
  // On the last row the cursor stays and the text moves instead. The column is left alone, so a
  // lone line feed goes straight down.
  if (text.cursor_row == kTextRows) {
    ScrollUp(text);
  } else {
    ++text.cursor_row;
  }
}

}  // namespace

void ClrScr() {
  Pc& pc = ThePc();
  pc.Spend_ns(pc.CostOf_ns(Cost::kConsoleCall) + pc.CostOf_ns(Cost::kFillByte, kTextScreenBytes));
  pc.text.cells.fill(TextCell{' ', pc.text.attribute});
  pc.text.cursor_column = 1;
  pc.text.cursor_row = 1;
  ++pc.screen_generation;
}

void GotoXY(int column, int row) {
  Pc& pc = ThePc();
  pc.Spend_ns(pc.CostOf_ns(Cost::kConsoleCall) + pc.CostOf_ns(Cost::kBiosCall));
  // As the PC's console did, a position off the screen leaves the cursor where it is.
  if (column < 1 || column > kTextColumns || row < 1 || row > kTextRows) return;
  pc.text.cursor_column = column;
  pc.text.cursor_row = row;
  ++pc.screen_generation;
}

int WhereX() {
  Spend(Cost::kLibraryCall);
  return ThePc().text.cursor_column;
}

int WhereY() {
  Spend(Cost::kLibraryCall);
  return ThePc().text.cursor_row;
}

void TextColor(int color) {
  Spend(Cost::kLibraryCall);
  TextScreen& text = ThePc().text;
  // Colours affect only cells written later, so the screen does not change here. On attribute
  // 0x17, colour 0x8E keeps the background 0x10 and gives 0x9E.
  text.attribute = static_cast<std::uint8_t>((text.attribute & kBackgroundBits) | (color & kForegroundAndBlinkBits));
}

void TextBackground(int color) {
  Spend(Cost::kLibraryCall);
  TextScreen& text = ThePc().text;
  // Only three bits of the colour count, so 9 acts as 1; the blink bit is kept.
  text.attribute = static_cast<std::uint8_t>((text.attribute & kForegroundAndBlinkBits) |
                                             ((color & kBackgroundColors) << kBackgroundShift));
}

// The characters appear at once; the call then takes its time, the cursor's move through the BIOS
// included. A scroll takes its own time where it happens.
void Write(std::string_view text_bytes) {
  Pc& pc = ThePc();
  pc.Spend(Cost::kConsoleCall);
  if (text_bytes.empty()) return;
  TextScreen& text = pc.text;
  std::uint64_t characters_written = 0;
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
      // Makes no sound and takes up no cell.
      case kBell:
        break;
      default:
        CellAt(text, text.cursor_column, text.cursor_row) = TextCell{code, text.attribute};
        ++characters_written;
        // The wrap comes right after column 80 is filled, so the cursor never rests beyond the
        // row. Filling the last cell of row 25 scrolls at once, and a WriteLn of exactly 80
        // characters from column 1 moves down twice.
        if (++text.cursor_column > kTextColumns) {
          text.cursor_column = 1;
          NewLine(text);
        }
    }
  }
  ++pc.screen_generation;
  pc.Spend_ns(pc.CostOf_ns(Cost::kCharacter, characters_written) + pc.CostOf_ns(Cost::kBiosCall));
}

void WriteLn(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void WriteInt(std::int32_t value, int width) { Write(IntegerText(value, width)); }

void WriteReal(double value, int width, int decimals) { Write(FixedText(value, width, decimals)); }

}  // namespace zoomling
