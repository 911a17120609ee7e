/*
 * Checks how console output lands on the text screen: which cells it fills, which attribute they
 * get, how the cursor moves and how numbers are laid out. The console calls are free functions
 * that take no machine, yet their effect shows in the fixture's machine_, which is read back cell
 * by cell. GoogleTest builds a new fixture for each test, so colours, cursor and contents carry
 * over only between calls in one test.
 */
#include "shell/platform/console.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_machine.h"

namespace zoomling {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  std::string Row(int row) const {
    std::string text;
    // Trailing blanks are cut, so a blank row reads as an empty string; leading blanks stay and
    // show the column where the text began.
    for (int column = 1; column <= kTextColumns; ++column) text += static_cast<char>(Cell(column, row).character);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  const TextCell& Cell(int column, int row) const {
    // Columns and rows count from 1 and the cells lie row by row, so with 80 columns (44, 22) is
    // index 21 * 80 + 43 = 1723.
    return machine_.pc.text.cells[static_cast<std::size_t>((row - 1) * kTextColumns + column - 1)];
  }
  std::pair<int, int> Cursor() const { return {WhereX(), WhereY()}; }

  testing::TestMachine machine_{Adapter::kVga, false};
};

TEST_F(ConsoleTest, StartsAsAClearedTextScreen) {
  EXPECT_FALSE(machine_.pc.video.graphics_mode);
  for (const TextCell& cell : machine_.pc.text.cells) {
    ASSERT_EQ(cell.character, ' ');
    ASSERT_EQ(cell.attribute, 0x07);
  }
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
}

TEST_F(ConsoleTest, ColoursMakeTheAttributeOfWhatIsWrittenNext) {
  struct Case {
    int foreground;
    int background;
    std::uint8_t attribute;
  };
  // The background goes into bits 4 to 6, the foreground into bits 0 to 3 and blink into bit 7: 14
  // on 4 gives 0x40 + 0x0E = 0x4E.
  const Case cases[] = {
      {14, 4, 0x4E},
      {1, 4, 0x41},
      {15 + kBlink, 1, 0x9F},
      {0x3F, 9, 0x1F},  // only the foreground bits and blink of a colour, the low three of a background
      {0x80 | 0x70 | 2, 0, 0x82},
  };
  for (const Case& c : cases) {
    TextColor(c.foreground);
    TextBackground(c.background);
    GotoXY(1, 1);
    Write("A");
    EXPECT_EQ(Cell(1, 1).attribute, c.attribute) << c.foreground << " on " << c.background;
  }
  TextBackground(2);
  EXPECT_EQ(Cell(1, 1).attribute, 0x82) << "a colour change alters nothing already written";
}

TEST_F(ConsoleTest, ClrScrFillsWithTheCurrentColoursAndHomesTheCursor) {
  GotoXY(30, 12);
  Write("left over");
  TextColor(14);
  TextBackground(4);
  ClrScr();
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
  for (const TextCell& cell : machine_.pc.text.cells) {
    ASSERT_EQ(cell.character, ' ');
    ASSERT_EQ(cell.attribute, 0x4E);
  }
}

TEST_F(ConsoleTest, GotoXYCountsFromOneAndIgnoresPlacesOffTheScreen) {
  GotoXY(36, 22);
  Write("Rebuild?");
  EXPECT_EQ(Row(22), std::string(35, ' ') + "Rebuild?");
  EXPECT_EQ(Cursor(), std::make_pair(44, 22));
  // A position with either part off the screen is dropped whole, not clamped, so the cursor stays
  // where the text left it: 36 + 8 = 44.
  for (auto [column, row] : {std::pair{0, 5}, {81, 5}, {5, 0}, {5, 26}}) {
    GotoXY(column, row);
    EXPECT_EQ(Cursor(), std::make_pair(44, 22)) << column << "," << row;
  }
  GotoXY(80, 25);
  EXPECT_EQ(Cursor(), std::make_pair(80, 25));
}

TEST_F(ConsoleTest, ControlBytesMoveTheCursorAndEveryOtherByteIsAGlyph) {
  GotoXY(10, 3);
  // The carriage return takes c to column 1 of row 3, with ab left at columns 10 and 11. The bell
  // moves nothing and leaves no glyph, so e and the three glyphs after it put the cursor at column
  // 5.
  Write("ab\rc\nd\b\be\a\x01\xFD\x1B");
  EXPECT_EQ(Row(3), "c        ab");
  EXPECT_EQ(Row(4), "e\x01\xFD\x1B") << "the d was written over after two steps back";
  EXPECT_EQ(Cursor(), std::make_pair(5, 4));
  GotoXY(1, 5);
  Write("\b");
  EXPECT_EQ(Cursor(), std::make_pair(1, 5)) << "backspace stops at the left edge";
}

TEST_F(ConsoleTest, WritingWrapsAtColumnEightyAndScrollsAtTheBottom) {
  GotoXY(79, 1);
  Write("xyz");
  EXPECT_EQ(Row(1), std::string(78, ' ') + "xy");
  EXPECT_EQ(Row(2), "z");

  GotoXY(1, 1);
  WriteLn("top");
  GotoXY(1, 24);
  Write("second to last");
  GotoXY(1, 25);
  // Set before WriteLn, because the row that scrolls in takes the colours current at that moment;
  // 1 behind the starting foreground 7 gives 0x17.
  TextBackground(1);
  WriteLn("last");
  EXPECT_EQ(Row(24), "last") << "the screen moved up a row";
  EXPECT_EQ(Row(23), "second to last");
  EXPECT_EQ(Row(25), "");
  EXPECT_EQ(Cell(1, 25).attribute, 0x17) << "the new row has the current colours";
  EXPECT_EQ(Cursor(), std::make_pair(1, 25));

  GotoXY(80, 25);
  Write("!");
  EXPECT_EQ(Row(24), std::string(79, ' ') + "!") << "the last cell scrolls at once";
  EXPECT_EQ(Cursor(), std::make_pair(1, 25));
}

TEST_F(ConsoleTest, NumbersAreRightAlignedInTheirMinimumWidth) {
  struct Case {
    std::function<void()> write;
    std::string shown;
  };
  // The width only pads: a longer number is shown in full. Negative decimals count as 0, and a
  // value that rounds to zero loses its minus sign.
  const Case cases[] = {
      {[] { WriteInt(42); }, "42"},
      {[] { WriteInt(42, 5); }, "   42"},
      {[] { WriteInt(-7, 3); }, " -7"},
      {[] { WriteInt(123456, 2); }, "123456"},
      {[] { WriteInt(-2147483647 - 1); }, "-2147483648"},
      {[] { WriteReal(1.5, 0, 2); }, "1.50"},
      {[] { WriteReal(0.3, 6, 1); }, "   0.3"},
      {[] { WriteReal(2.0, 4, 0); }, "   2"},
      {[] { WriteReal(-0.125, 7, 2); }, "  -0.13"},  // an exact half rounds away from zero
      {[] { WriteReal(2.5, 0, 0); }, "3"},
      {[] { WriteReal(99.95, 0, 1); }, "100.0"},  // 99.9500000000000028...
      {[] { WriteReal(9.96, 0, 1); }, "10.0"},
      {[] { WriteReal(-0.001, 0, 2); }, "0.00"},
      {[] { WriteReal(1e20, 0, 1); }, "100000000000000000000.0"},
      {[] { WriteReal(1234.5678, 3, 3); }, "1234.568"},
      {[] { WriteReal(1.0, 3, -1); }, "  1"},
  };
  for (const Case& c : cases) {
    ClrScr();
    c.write();
    EXPECT_EQ(Row(1), c.shown);
  }
}

TEST_F(ConsoleTest, EveryVisibleChangeBumpsTheScreenGeneration) {
  // ClrScr on a still blank screen and a bare cursor move count as changes too.
  const std::function<void()> changes[] = {
      [] { ClrScr(); },  [] { GotoXY(3, 3); }, [] { Write("a"); },
      [] { WriteLn(); }, [] { WriteInt(1); },  [] { WriteReal(1, 1, 1); },
  };
  for (const auto& change : changes) {
    const std::uint64_t before = machine_.pc.screen_generation;
    change();
    EXPECT_GT(machine_.pc.screen_generation, before);
  }
}

}  // namespace
}  // namespace zoomling
