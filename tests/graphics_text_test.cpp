// Text on the graphics screen: the 8 x 8 font and the stroked fonts, their extents and placing.

#include <gtest/gtest.h>

#include <string>

#include "shell/platform/bitmap_font.h"
#include "shell/platform/graphics.h"
#include "shell/platform/stroke_font.h"
#include "tests/support/test_machine.h"

namespace zoomling::testing {
namespace {

// Checks text on the graphics screen by drawing it on a TestMachine and measuring the rectangle
// its pixels cover, then comparing that with what TextWidth and TextHeight promise. Style and
// justification are settings of the current machine, so they have to be set before the text is
// measured or drawn. The last test skips the screen and reads the glyph tables of the bitmap and
// stroked fonts directly.
struct Box {
  // The start values lie outside the screen in the direction that lets the first pixel replace
  // them. If nothing is drawn, right stays at -1, which marks the box as empty.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};

// Takes pixels of any colour but 0 as ink. The edges it returns are inclusive, so a width is right
// - left + 1.
Box InkBox(const Pc& pc) {
  Box box;
  for (int y = 0; y < pc.video.mode.height; ++y) {
    for (int x = 0; x < pc.video.mode.width; ++x) {
      if (pc.video.pixels[static_cast<std::size_t>(y * pc.video.mode.width + x)] == 0) continue;
      box.left = std::min(box.left, x), box.right = std::max(box.right, x);
      box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

TEST(GraphicsText, BitmapTextFillsItsCellsAtEverySize) {
  for (const int size : {1, 2, 4}) {
    TestMachine machine;
    SetTextStyle(kDefaultFont, kHorizDir, size);
    // Seven characters of 8 pixels, times the size: 112 at size 2.
    EXPECT_EQ(TextWidth("Press ?"), 7 * 8 * size);
    EXPECT_EQ(TextHeight("Press ?"), 8 * size);
    // The full block sets its whole 8 x 8 cell, so ink and cell coincide. At size 2 the two blocks
    // cover columns 100 to 131 and 16 rows, 512 pixels.
    OutTextXY(100, 50, "\xDB\xDB");  // full blocks
    const Box box = InkBox(machine.pc);
    EXPECT_EQ(box.left, 100);
    EXPECT_EQ(box.top, 50);
    EXPECT_EQ(box.right, 100 + 16 * size - 1);
    EXPECT_EQ(box.bottom, 50 + 8 * size - 1);
    EXPECT_EQ(machine.CountPixels(15), 16 * 8 * size * size);
  }
}

// Centred text's box is centred on the point, in the fixed font and in the stroked ones.
TEST(GraphicsText, CentredTextIsCentredOnThePoint) {
  struct Case {
    int font, size;
  };
  for (const Case& c : {Case{kDefaultFont, 1}, Case{kDefaultFont, 3}, Case{kSansSerifFont, 8}, Case{kSansSerifFont, 2},
                        Case{kGothicFont, 4}, Case{kTriplexFont, 4}}) {
    TestMachine machine;
    SetTextStyle(c.font, kHorizDir, c.size);
    SetTextJustify(kCenterText, kCenterText);
    OutTextXY(320, 240, "HEH");  // capitals only: the ink fills the text's box
    const Box box = InkBox(machine.pc);
    // The tolerance grows with the size, because a unit of the font is drawn larger, but is at
    // least 2 pixels. The width is allowed more: 32 pixels at size 8.
    const int slack = std::max(2, c.size);
    EXPECT_NEAR((box.left + box.right) / 2.0, 320, slack) << c.font << " size " << c.size;
    EXPECT_NEAR((box.top + box.bottom) / 2.0, 240, slack) << c.font << " size " << c.size;
    EXPECT_NEAR(box.right - box.left + 1, TextWidth("HEH"), 2 * slack + 2 * c.size);
    EXPECT_NEAR(box.bottom - box.top + 1, TextHeight("HEH"), slack);
  }
}

TEST(GraphicsText, LeftTopRightAndBottomJustification) {
  TestMachine machine;
  SetTextStyle(kDefaultFont, kHorizDir, 1);
  SetTextJustify(kRightText, kBottomText);
  OutTextXY(200, 100, "\xDB");
  const Box box = InkBox(machine.pc);
  // The point lies just past the text: the 8 x 8 cell covers columns 192 to 199 and rows 92 to 99.
  EXPECT_EQ(box.right, 199);
  EXPECT_EQ(box.bottom, 99);
  SetTextJustify(kLeftText, kTopText);
  MoveTo(7, 9);
  OutTextXY(400, 300, "x");
  EXPECT_EQ(machine.pc.graphics.current_x, 7) << "OutTextXY leaves the current position";
  EXPECT_EQ(machine.pc.graphics.current_y, 9);
}

TEST(GraphicsText, TheTitleFitsTheScreenInBoldCapitals) {
  TestMachine machine;
  SetTextStyle(kSansSerifFont, kHorizDir, 8);
  const int width = TextWidth("Zoomling!!!!");
  // Column 106 is where the title is drawn below, so its full width has to end before the last
  // column.
  EXPECT_LT(106 + width, 639);
  EXPECT_GT(width, 320) << "a title, not a caption";
  EXPECT_NEAR(TextHeight("Z"), 50, 5);
  OutTextXY(106, 160, "Zoomling!!!!");
  const Box box = InkBox(machine.pc);
  EXPECT_GE(box.left, 106);
  EXPECT_LT(box.right, 639);
  EXPECT_NEAR(box.top, 160, 2);

  SetTextStyle(kSansSerifFont, kHorizDir, 4);
  EXPECT_NEAR(TextHeight("Z"), 25, 3) << "size 4 is the normal size";
}

// The verdict screen writes its gothic lines at size 4 from a quarter of the way across.
TEST(GraphicsText, TheVerdictsGothicLinesEndOnTheScreen) {
  TestMachine machine;
  SetTextStyle(kGothicFont, kHorizDir, 4);
  for (const char* line : {"The Prevailer:", "Quasar!  <-- Best ending", "(As well as the least pugnacious!)",
                           "[And the hardest without using F5]"}) {
    // On this screen the line starts at column 159 and must end before 639 - 15 = 624, which
    // leaves it less than 465 pixels.
    EXPECT_LT(GetMaxX() / 4 + TextWidth(line), GetMaxX() - GetMaxColor()) << line;
  }
  EXPECT_GT(TextHeight("T"), 12) << "still a heading";
}

TEST(GraphicsText, BytesAFontLacksDrawNothingButTakeRoom) {
  TestMachine machine;
  SetTextStyle(kSansSerifFont, kHorizDir, 4);
  OutTextXY(100, 100, "\xFD\x01\x80");
  EXPECT_EQ(machine.CountPixels(0), 640 * 480);
  EXPECT_EQ(TextWidth("\xFD"), TextWidth(" "));
  EXPECT_GT(TextWidth(" "), 0);
  // The string is split because a hex escape takes in every hex digit that follows, and the b
  // would become part of it.
  EXPECT_EQ(TextWidth("a\xFD"
                      "b"),
            TextWidth("a b"));
}

TEST(GraphicsText, TextSettingsOutOfRange) {
  TestMachine machine;
  // An unknown font is reported and the default font stays in use. Sizes out of range give no
  // wider or smaller text than the limits do: 0 acts as 1 and 99 as 10, hence heights of 8 and 80.
  SetTextStyle(9, kHorizDir, 4);
  EXPECT_EQ(GraphResult(), kGrInvalidFont);
  EXPECT_EQ(machine.pc.graphics.font, kDefaultFont);
  SetTextStyle(kDefaultFont, kHorizDir, 0);
  EXPECT_EQ(TextHeight("a"), 8);
  SetTextStyle(kDefaultFont, kHorizDir, 99);
  EXPECT_EQ(TextHeight("a"), 80);
  EXPECT_EQ(TextWidth(""), 0);
}

// Every code page 437 character has a shape in both faces, except the blanks.
TEST(GraphicsText, BothFacesCoverCodePage437) {
  // The counter is an int because an 8-bit one would wrap from 255 to 0 and never reach the end.
  for (int code = 0; code < 256; ++code) {
    const bool blank = code == 0 || code == ' ' || code == 0xFF;
    int small_ink = 0, text_ink = 0;
    // Counts the rows that have ink, so zero means a blank glyph.
    for (const std::uint8_t row : SmallGlyph(static_cast<std::uint8_t>(code))) small_ink += row != 0;
    for (const std::uint8_t row : TextGlyph(static_cast<std::uint8_t>(code))) text_ink += row != 0;
    EXPECT_EQ(small_ink == 0, blank) << "8 x 8 glyph " << code;
    EXPECT_EQ(text_ink == 0, blank) << "8 x 16 glyph " << code;
  }
  for (const std::uint8_t row : TextGlyph(0xDB)) EXPECT_EQ(row, 0xFF);
  // Walks the stroked fonts by number, which relies on their constants being consecutive from
  // kTriplexFont to kGothicFont.
  for (int font = kTriplexFont; font <= kGothicFont; ++font) {
    for (int code = '!'; code <= '~'; ++code) {
      const auto glyph = FindStrokeGlyph(font, static_cast<std::uint8_t>(code));
      // Stops the test when a glyph is missing, since the next lines read through it.
      ASSERT_TRUE(glyph) << font << " " << code;
      EXPECT_FALSE(glyph->points.empty()) << font << " " << code;
      EXPECT_GT(glyph->right, glyph->left);
    }
    // 0x7F, the code right after the last one drawn, must be reported as having no glyph.
    EXPECT_FALSE(FindStrokeGlyph(font, 0x7F));
  }
}

}  // namespace
}  // namespace zoomling::testing
