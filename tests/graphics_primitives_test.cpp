// Lines, bars, circles, arcs, fills: exact, repeatable and clipped, whatever the arguments.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "shell/platform/graphics.h"
#include "shell/platform/raster.h"
#include "tests/support/test_machine.h"

namespace zoomling::testing {
namespace {

// Checks the drawing of lines, ellipses, arcs, sectors, bars and flood fills pixel by pixel. Some
// tests go through the graphics calls, which draw on the TestMachine made last, and read back its
// pixels; others hand the raster functions a Frame over their own buffer, which lets them choose
// its size and compare two drawings. Expected results come from a second route to the same figure:
// the reverse direction, a larger frame, an exact formula or one row at a time. Coordinates run
// right and down, while angles run counter-clockwise.
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// Collects the positions row by row from the top and left to right within a row. That fixed order
// lets two lists be compared directly: they are equal exactly when the same pixels are set.
std::vector<std::pair<int, int>> PixelsOf(const Pc& pc, int color) {
  std::vector<std::pair<int, int>> found;
  for (int y = 0; y < pc.video.mode.height; ++y) {
    for (int x = 0; x < pc.video.mode.width; ++x) {
      if (pc.video.pixels[static_cast<std::size_t>(y * pc.video.mode.width + x)] == color) found.emplace_back(x, y);
    }
  }
  return found;
}

// What the figures draw and erase: every call must set the same pixels in colour 0 as in its colour.
TEST(GraphicsPrimitives, DrawingAgainInColourZeroLeavesNothing) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; they draw on
    // whichever machine is current.
    void (*draw)();
  };
  const Case cases[] = {
      {"circle", [] { Circle(320, 240, 5); }},
      {"circle over the left edge", [] { Circle(2, 100, 36); }},
      {"circle over the bottom right corner", [] { Circle(637, 478, 20); }},
      {"line", [] { Line(315, 240, 327, 231); }},
      {"steep line", [] { Line(320, 240, 318, 190); }},
      {"line from far away", [] { Line(-100000, 12345, 400, 300); }},
      {"arc", [] { Ellipse(84, 156, 30, 150, 60, 60); }},
      {"arc through the wrap", [] { Ellipse(136, 66, 150, -90, 60, 60); }},
      {"pie slice", [] { PieSlice(319, 239, 0, 90, 179); }},
      {"stroked text",
       [] {
         SetTextStyle(kSansSerifFont, kHorizDir, 8);
         OutTextXY(106, 160, "Zoomling!!!!");
       }},
  };
  for (const Case& c : cases) {
    TestMachine machine;
    // The order matters: 15 draws the figure and 0 then has to erase it. The fill colour changes
    // too, since a pie slice's inside is drawn with it and not with the line colour.
    for (const int color : {15, 0}) {
      SetColor(color);
      SetFillStyle(kSolidFill, color);
      c.draw();
    }
    // The screen starts in colour 0, so a full count means that no pixel of the first drawing
    // escaped the second.
    EXPECT_EQ(machine.CountPixels(0), 640 * 480) << c.what;
  }
}

TEST(GraphicsPrimitives, LinesSetTheSamePixelsBothWays) {
  struct Segment {
    int x1, y1, x2, y2;
  };
  // The second segment has a tie: at x = 305, halfway along, the exact y is 206.5, and both
  // directions must pick the same row. The segments reaching from kIntMin to kIntMax have a length
  // of 2^32 - 1, which an int can't hold. The last one is a single point.
  const Segment segments[] = {{0, 0, 639, 479},
                              {10, 400, 600, 13},
                              {5, 5, 8, 100},
                              {100, 100, 103, 101},
                              {-50, -70, 700, 500},
                              {kIntMin, 3, kIntMax, 400},
                              {300, kIntMin, 301, kIntMax},
                              {17, 23, 17, 23}};
  for (const Segment& s : segments) {
    TestMachine forwards;
    Line(s.x1, s.y1, s.x2, s.y2);
    // Read before the second machine is made, in 15, the colour a VGA starts with.
    const auto pixels = PixelsOf(forwards.pc, 15);
    TestMachine backwards;
    Line(s.x2, s.y2, s.x1, s.y1);
    EXPECT_EQ(PixelsOf(backwards.pc, 15), pixels) << s.x1 << "," << s.y1 << " " << s.x2 << "," << s.y2;
  }
}

TEST(GraphicsPrimitives, LinesJoinTheirEndsWithOnePixelPerStep) {
  TestMachine machine;
  Line(10, 20, 30, 25);
  const auto pixels = PixelsOf(machine.pc, 15);
  // The line is wider than it is tall, so x moves one pixel at a time from 10 to 30, both ends
  // included: 21 pixels.
  ASSERT_EQ(pixels.size(), 21u);  // one per column
  EXPECT_EQ(GetPixel(10, 20), 15);
  EXPECT_EQ(GetPixel(30, 25), 15);
  MoveTo(100, 100);
  LineTo(100, 110);
  LineTo(90, 110);
  // The column from row 100 to 110 adds 11 pixels. The row back to x = 90 has 11 as well, but its
  // first is the corner already set, so it adds 10.
  EXPECT_EQ(machine.CountPixels(15), 21 + 11 + 10);
  EXPECT_EQ(GetPixel(90, 110), 15);
}

// A shape cut by the screen's edges keeps exactly the pixels it has on a bigger screen.
TEST(GraphicsPrimitives, ClippingKeepsTheVisiblePartExact) {
  // Wide enough for each figure below to fit the big frame whole: the row ending at x = 900 ends
  // at 1200 there, inside the 1240 columns. A new figure must keep to this, or both drawings would
  // be clipped and the comparison would prove less.
  constexpr int kMargin = 300;
  constexpr int kWide = 640 + 2 * kMargin;
  constexpr int kTall = 480 + 2 * kMargin;
  struct Case {
    const char* what;
    // The offset is added to each coordinate, so one function draws the same figure at its place
    // on the screen and, moved by the margin, in the big frame.
    void (*draw)(Frame frame, int offset);
  };
  const Case cases[] = {
      {"line across every edge",
       [](Frame f, int o) {
         DrawLine(f, {-200 + o, 100 + o}, {700 + o, 600 + o}, 1);
       }},
      {"line off the top",
       [](Frame f, int o) {
         DrawLine(f, {600 + o, -150 + o}, {100 + o, 200 + o}, 1);
       }},
      {"row over both sides",
       [](Frame f, int o) {
         DrawLine(f, {-40 + o, 7 + o}, {900 + o, 7 + o}, 1);
       }},
      {"column off the bottom",
       [](Frame f, int o) {
         DrawLine(f, {12 + o, 600 + o}, {12 + o, 300 + o}, 1);
       }},
      {"circle on the left edge",
       [](Frame f, int o) {
         DrawEllipseArc(f, {10 + o, 240 + o}, 80, 80, Arc{}, 1);
       }},
      {"circle on the right edge",
       [](Frame f, int o) {
         DrawEllipseArc(f, {630 + o, 240 + o}, 80, 80, Arc{}, 1);
       }},
      {"ellipse over top and bottom",
       [](Frame f, int o) {
         DrawEllipseArc(f, {320 + o, 240 + o}, 100, 260, Arc{}, 1);
       }},
      {"arc in a corner",
       [](Frame f, int o) {
         // Running from 200 to 80 passes through 0 degrees, so the arc includes the directions
         // from 270 to 360, which are the ones visible from the top left corner.
         DrawEllipseArc(f, {0 + o, 0 + o}, 150, 90, Arc::Between(200, 80), 1);
       }},
      {"filled ellipse",
       [](Frame f, int o) {
         FillEllipseArea(f, {600 + o, 450 + o}, 120, 70, 1);
       }},
      {"sector",
       [](Frame f, int o) {
         FillEllipseSector(f, {630 + o, 5 + o}, 90, 90, Arc::Between(100, 300), 1);
       }},
      {"bar",
       [](Frame f, int o) {
         FillRect(f, {-20 + o, 470 + o}, {30 + o, 520 + o}, 1);
       }},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> screen(640 * 480, 0), big(kWide * kTall, 0);
    c.draw({screen.data(), 640, 480}, 0);
    c.draw({big.data(), kWide, kTall}, kMargin);
    int differences = 0, set = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        const auto at = static_cast<std::size_t>(y * 640 + x);
        // Screen pixel 0,0 corresponds to 300,300 in the big frame. The comparison adds 1 for a
        // missing pixel as well as for an extra one.
        differences += screen[at] != big[static_cast<std::size_t>((y + kMargin) * kWide + x + kMargin)];
        // Figures are drawn in colour 1, so the sum counts their visible pixels. Requiring more
        // than none stops a figure that draws nothing in both frames from passing.
        set += screen[at];
      }
    }
    EXPECT_EQ(differences, 0) << c.what;
    EXPECT_GT(set, 0) << c.what;
  }
}

TEST(GraphicsPrimitives, ExtremeArgumentsAreSafeAndQuick) {
  TestMachine machine;
  const auto start = std::chrono::steady_clock::now();
  Line(kIntMin, kIntMin, kIntMax, kIntMax);
  Line(kIntMax, kIntMin, kIntMin, kIntMax);
  Circle(320, 240, 5000);
  Circle(kIntMax, kIntMin, kIntMax);
  // The centre plus the radius is -1, one column short of the screen, while the centre minus the
  // radius is far below what an int can hold.
  Circle(kIntMin, 240, kIntMax);
  Ellipse(320, 240, kIntMin, kIntMax, kIntMax, kIntMax);
  FillEllipse(320, kIntMax, kIntMax, kIntMax);
  PieSlice(kIntMin, kIntMin, 0, 90, kIntMax);
  Bar(kIntMin, kIntMin, kIntMax, kIntMax);
  // The seed lies off the screen, so there is no pixel to start from.
  FloodFill(kIntMax, kIntMin, 3);
  SetTextStyle(kSansSerifFont, kHorizDir, 10);
  OutTextXY(kIntMax, kIntMin, "Zoomling!!!!");
  OutTextXY(kIntMin, 240, "Zoomling!!!!");
  // Time is no target here, only a guard against walking billions of pixels off the screen.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

  // A new machine gives an empty screen; the one above has been painted over by Bar.
  TestMachine fresh;
  Circle(320, 240, -1);
  Ellipse(320, 240, 0, 360, -5, 10);
  FillEllipse(320, 240, 10, -5);
  PieSlice(320, 240, 0, 360, -3);
  EXPECT_EQ(fresh.CountPixels(0), 640 * 480) << "negative radii draw nothing";
}

// Radius 100 is 100 pixels across on square pixels and shrinks vertically with the pixel shape.
TEST(GraphicsPrimitives, CirclesAreRoundOnAFourByThreeScreen) {
  struct Case {
    Adapter adapter;
    int y_radius;
  };
  // On a 4:3 screen the vertical radius is the horizontal one times 4 x height / (3 x width). For
  // EGA that is 100 x 1400 / 1920 = 72.9, so 73; for CGA at 640 x 200 it is 41.7, so 42.
  for (const Case& c : {Case{Adapter::kVga, 100}, Case{Adapter::kEga, 73}, Case{Adapter::kCga, 42},
                        Case{Adapter::kCga4, 83}, Case{Adapter::kHerc, 64}}) {
    TestMachine machine(c.adapter);
    Circle(160, 100, 100);
    // These start values lie outside the screens tested, so the first pixel found replaces all
    // four.
    int top = 1000, bottom = -1, left = 1000, right = -1;
    // Drawing starts in the mode's highest colour, which is 15 on a VGA but 1 or 3 on others, so
    // the colour has to be asked for.
    for (const auto& [x, y] : PixelsOf(machine.pc, GetMaxColor())) {
      top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
    }
    EXPECT_EQ(left, 60);
    EXPECT_EQ(right, 260);
    EXPECT_EQ(100 - top, std::min(c.y_radius, 100)) << static_cast<int>(c.adapter);
    if (100 + c.y_radius < GetMaxY()) {
      EXPECT_EQ(bottom - 100, c.y_radius);
    }
  }
}

TEST(GraphicsPrimitives, ArcsRunCounterClockwiseFromZeroDegreesRight) {
  {
    TestMachine machine;
    Ellipse(320, 240, 0, 90, 50, 50);
    const auto pixels = PixelsOf(machine.pc, 15);
    ASSERT_FALSE(pixels.empty());
    // Rows grow downwards, so the quarter from 0 to 90 degrees is to the right of the centre and
    // above it, at smaller y.
    for (const auto& [x, y] : pixels) EXPECT_TRUE(x >= 320 && y <= 240) << x << "," << y;
    EXPECT_EQ(GetPixel(370, 240), 15);  // 0 degrees
    EXPECT_EQ(GetPixel(320, 190), 15);  // 90 degrees
  }
  {
    TestMachine machine;
    Ellipse(320, 240, 150, -90, 50, 50);  // 150 through 210 to 270
    EXPECT_EQ(GetPixel(270, 240), 15);    // 180
    EXPECT_EQ(GetPixel(320, 290), 15);    // 270
    EXPECT_EQ(GetPixel(320, 190), 0);     // 90
    EXPECT_EQ(GetPixel(370, 240), 0);     // 0
    for (const auto& [x, y] : PixelsOf(machine.pc, 15)) {
      // Subtracting y from the centre's row turns the angle counter-clockwise. atan2 answers from
      // -180 to 180, so the pixel at 320,290 gives -90, which the next line turns into 270.
      const double degrees = std::atan2(240.0 - y, x - 320.0) * 180 / 3.141592653589793;
      const double turned = degrees < 0 ? degrees + 360 : degrees;
      // One degree of slack at each end is about 0.9 pixels at radius 50, which leaves room for
      // rounding to whole pixels.
      EXPECT_TRUE(turned >= 149 && turned <= 271) << x << "," << y;
    }
  }
  {
    TestMachine machine;
    Ellipse(320, 240, 90, 0, 50, 50);  // three quarters, the upper right left out
    EXPECT_EQ(GetPixel(270, 240), 15);
    EXPECT_EQ(GetPixel(320, 290), 15);
    EXPECT_EQ(GetPixel(320, 190), 15);
    EXPECT_EQ(GetPixel(370, 240), 15);
    for (const auto& [x, y] : PixelsOf(machine.pc, 15)) EXPECT_FALSE(x > 320 && y < 240) << x << "," << y;
  }
  {
    TestMachine full;
    Ellipse(320, 240, 0, 360, 40, 30);
    const auto pixels = PixelsOf(full.pc, 15);
    TestMachine whole_turn;
    // 450 is 90 plus a whole turn. The arc must stay a full ellipse and not shrink to nothing
    // because both ends point the same way.
    Ellipse(320, 240, 90, 450, 40, 30);
    EXPECT_EQ(PixelsOf(whole_turn.pc, 15), pixels);
  }
}

// An arc or a sector is its whole ellipse's outline or area cut down to the pixels whose direction
// Arc::Contains accepts (the centre always): compared pixel by pixel, over the arguments the game
// draws with, all angles near the quadrants' edges and random ellipses on and off the frame.
TEST(GraphicsPrimitives, ArcsAndSectorsAreTheirEllipsePixelsWhoseDirectionIsOnTheArc) {
  constexpr int kWidth = 160;
  constexpr int kHeight = 120;
  struct Case {
    Point centre;
    int x_radius;
    int y_radius;
    int start_deg;
    int end_deg;
  };
  std::vector<Case> cases;
  // Together with the spans this gives 400 arcs, many starting or ending a degree either side of a
  // quadrant's edge, where a wrong comparison would show. Negative starts and ends past 360 test
  // the wrapping of angles.
  for (const int start : {0, 1, 30, 44, 45, 89, 90, 91, 150, 179, 180, 181, 269, 270, 271, 330, 359, -30, -90, -150}) {
    for (const int span : {0, 1, 2, 44, 45, 60, 89, 90, 91, 119, 120, 179, 180, 181, 240, 269, 270, 300, 359, 360}) {
      // A circle, a wide ellipse, one of zero width that is just a column, and one of zero height
      // cut by the frame's left edge.
      cases.push_back({{80, 60}, 45, 45, start, start + span});
      cases.push_back({{80, 60}, 70, 33, start, start + span});
      cases.push_back({{80, 60}, 0, 12, start, start + span});
      cases.push_back({{3, 117}, 30, 0, start, start + span});
    }
  }
  // A fixed seed repeats the same ellipses on each run, so a failure can be reproduced.
  std::mt19937 random(12345);
  auto between = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int i = 0; i < 3000; ++i) {
    // One ellipse in three may have radii up to 2000, far larger than the frame, so that just a
    // piece of it, or nothing, is visible.
    const int radius_scale = i % 3 == 0 ? 2000 : 90;
    // Values in braces are evaluated left to right, so the seed also settles which number goes to
    // which field.
    cases.push_back({{between(-100, 260), between(-100, 220)},
                     between(0, radius_scale),
                     between(0, radius_scale),
                     between(-720, 720),
                     between(-720, 720)});
  }
  for (const Case& c : cases) {
    const Arc arc = Arc::Between(c.start_deg, c.end_deg);
    // Multiplying each distance by the other axis's diameter stretches the ellipse into a circle
    // before the direction is taken. With radii 70 and 33, the right end gives 70 x 67 = 4690 and
    // the top 33 x 141 = 4653, nearly the same length. The diameters 2r + 1 stay above zero for
    // radius 0, and dy is negated because rows grow downwards. The centre has no direction, so it
    // is accepted first.
    auto on_arc = [&](int x, int y) {
      const std::int64_t dx = x - c.centre.x;
      const std::int64_t dy = y - c.centre.y;
      return (dx == 0 && dy == 0) || arc.Contains(static_cast<double>(dx) * (2.0 * c.y_radius + 1),
                                                  static_cast<double>(-dy) * (2.0 * c.x_radius + 1));
    };
    std::vector<std::uint8_t> whole_outline(kWidth * kHeight, 0), whole_area(kWidth * kHeight, 0);
    std::vector<std::uint8_t> outline(kWidth * kHeight, 0), sector(kWidth * kHeight, 0);
    // Arc{} is the whole turn. These two drawings are the reference from which the wanted pixels
    // are cut.
    DrawEllipseArc({whole_outline.data(), kWidth, kHeight}, c.centre, c.x_radius, c.y_radius, Arc{}, 1);
    FillEllipseArea({whole_area.data(), kWidth, kHeight}, c.centre, c.x_radius, c.y_radius, 1);
    DrawEllipseArc({outline.data(), kWidth, kHeight}, c.centre, c.x_radius, c.y_radius, arc, 1);
    FillEllipseSector({sector.data(), kWidth, kHeight}, c.centre, c.x_radius, c.y_radius, arc, 1);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const auto at = static_cast<std::size_t>(y * kWidth + x);
        const bool wanted = on_arc(x, y);
        // Counts pixels that are missing as well as pixels that are too many, so zero means an
        // exact match.
        wrong += outline[at] != (whole_outline[at] != 0 && wanted);
        wrong += sector[at] != (whole_area[at] != 0 && wanted);
      }
    }
    EXPECT_EQ(wrong, 0) << "centre " << c.centre.x << "," << c.centre.y << " radii " << c.x_radius << "," << c.y_radius
                        << " from " << c.start_deg << " to " << c.end_deg;
  }
}

// Each row of a filled ellipse reaches the widest dx with 4 dx^2 Y^2 + 4 dy^2 X^2 <= X^2 Y^2
// (X and Y the diameters 2r + 1), for radii of every size up to the largest drawn exactly.
TEST(GraphicsPrimitives, FilledEllipseRowsEndWhereTheirDefinitionSays) {
  // Diameters reach 2^31 + 1, so the products below come to about 2^124 and their sum to about
  // 2^125, which fits in 128 bits. With 64 bits they would overflow once both diameters reach
  // 2^16.
  __extension__ typedef __int128 Wide;
  constexpr int kWidth = 64;
  std::mt19937_64 random(2024);
  std::vector<std::pair<std::int64_t, std::int64_t>> radii = {
      {0, 0}, {1, 1}, {3, 0}, {16382, 16382}, {16383, 16384}, {1 << 30, 1 << 30}, {(1 << 30) - 1, 7}};
  for (int i = 0; i < 400; ++i) {
    // Picks the number of bits first, so that small radii come up as often as huge ones. The
    // second radius steps through the sizes by 7, which pairs different sizes: i = 1 gives radii
    // below 4 and below 256.
    const int bits = 1 + i % 30;
    radii.emplace_back(random() % (std::uint64_t{1} << bits), random() % (std::uint64_t{1} << (1 + (i * 7) % 30)));
  }
  for (const auto& [x_radius, y_radius] : radii) {
    const Wide x_diameter = 2 * Wide{x_radius} + 1;
    const Wide y_diameter = 2 * Wide{y_radius} + 1;
    // The centre row, two rows between, and the last two rows, where the width changes fastest.
    // For radius 0, y_radius - 1 is negative and is skipped.
    for (const std::int64_t dy : {std::int64_t{0}, y_radius / 3, y_radius / 2, y_radius - 1, y_radius}) {
      if (dy < 0) continue;
      // The definition in whole numbers, with no rounding. For radii 1 and 1 in row 1 it asks for
      // 36 dx^2 + 36 <= 81, which holds for dx = 1 and fails for 2, so the row is three pixels
      // wide.
      auto inside = [&](Wide dx) {
        return 4 * dx * dx * y_diameter * y_diameter + 4 * Wide{dy} * dy * x_diameter * x_diameter <=
               x_diameter * x_diameter * y_diameter * y_diameter;
      };
      // Solves the same formula for dx in floating point. The root's argument stays above zero
      // because 2 dy is less than the diameter.
      const double guess =
          static_cast<double>(x_diameter) / 2 *
          std::sqrt(1.0 - std::pow(2.0 * static_cast<double>(dy) / static_cast<double>(y_diameter), 2));
      // The estimate may be off after rounding, so the loops step it down and then up until the
      // exact test holds for reach and fails for reach + 1. Starting close keeps them short even
      // when the radius is 2^30.
      Wide reach = static_cast<Wide>(guess);
      while (reach > 0 && !inside(reach)) --reach;
      while (inside(reach + 1)) ++reach;
      // The frame's one row lies dy below the centre, with the row's right end in its middle.
      std::vector<std::uint8_t> row(kWidth, 0);
      // Places the centre so that the row's last pixel falls on column 32: a reach of 1 puts it at
      // 31. A small buffer can thus check the end of a row billions of pixels wide.
      const std::int64_t centre_x = kWidth / 2 - static_cast<std::int64_t>(reach);
      FillEllipseArea({row.data(), kWidth, 1}, {centre_x, -dy}, static_cast<int>(x_radius), static_cast<int>(y_radius),
                      1);
      EXPECT_EQ(row[kWidth / 2], 1) << x_radius << "," << y_radius << " row " << dy;
      // The pair of checks fixes the end from both sides: column 32 must be set and column 33 must
      // not.
      EXPECT_EQ(row[kWidth / 2 + 1], 0) << x_radius << "," << y_radius << " row " << dy;
    }
  }
}

// Outlines wholly inside the frame, arcs and sectors are laid out once for the frame and kept;
// drawn again, or after others took their place, they must set and count just what the same shape
// does row by row, each row alone in a frame of one row, where the rest is clipped.
TEST(GraphicsPrimitives, ShapesLaidOutOnceAreTheShapesRowByRow) {
  struct Shape {
    int x_radius, y_radius, start_deg, end_deg;
    bool sector;
  };
  // The last two shapes repeat the first circle and an earlier sector, so they return after other
  // shapes have been drawn in between.
  const Shape shapes[] = {
      {5, 5, 0, 360, false},   {0, 0, 0, 360, false},   {1, 0, 0, 360, false},   {0, 3, 0, 360, false},
      {2, 1, 0, 360, false},   {36, 30, 0, 360, false}, {64, 64, 0, 360, false}, {65, 9, 0, 360, false},
      {12, 64, 0, 360, false}, {5, 4, 0, 360, false},   {60, 60, 0, 90, true},   {60, 60, 0, 90, false},
      {45, 20, 200, 80, true}, {9, 17, 30, 300, false}, {5, 5, 0, 360, false},   {60, 60, 0, 90, true}};
  // The first two frames hold all of these shapes whole but differ in width, so a row starts at a
  // different offset in each. The third ends at row 89 and cuts the shapes whose vertical radius
  // is above 19.
  const std::pair<int, int> frames[] = {{160, 140}, {137, 140}, {160, 90}};
  for (const auto& [width, height] : frames) {
    for (const Shape& shape : shapes) {
      const Point centre{70, 70};
      // The full turn uses the default Arc, as a plain ellipse outline does.
      const Arc arc = shape.end_deg - shape.start_deg == 360 ? Arc{} : Arc::Between(shape.start_deg, shape.end_deg);
      auto draw = [&](const Frame& frame, Point at) {
        if (shape.sector) {
          FillEllipseSector(frame, at, shape.x_radius, shape.y_radius, arc, 1);
        } else {
          DrawEllipseArc(frame, at, shape.x_radius, shape.y_radius, arc, 1);
        }
      };
      const std::string what = std::to_string(shape.x_radius) + "," + std::to_string(shape.y_radius) + " from " +
                               std::to_string(shape.start_deg) + " to " + std::to_string(shape.end_deg) +
                               (shape.sector ? " sector" : "") + " on " + std::to_string(width) + "x" +
                               std::to_string(height);
      RasterWork rows_work;
      std::vector<std::uint8_t> by_rows(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
      for (int y = 0; y < height; ++y) {
        // The frame is row y alone, so the centre moves up by y to keep the shape in place: for
        // row 70 it lies at y = 0. All rows write to one buffer and add to one set of counters,
        // which end up describing the whole shape.
        draw({by_rows.data() + static_cast<std::ptrdiff_t>(y) * width, width, 1, &rows_work}, {centre.x, centre.y - y});
      }
      // The same shape is drawn twice into a new buffer with new counters, so the second pass
      // can't lean on pixels or counts left by the first.
      for (const char* pass : {"first", "again"}) {
        std::vector<std::uint8_t> whole(by_rows.size(), 0);
        RasterWork whole_work;
        draw({whole.data(), width, height, &whole_work}, centre);
        EXPECT_TRUE(whole == by_rows) << what << ", " << pass;
        // The two pixel counters are compared as a sum, so a pixel may be counted under either
        // one, while the number of spans has to agree exactly.
        EXPECT_EQ(whole_work.pixels_set + whole_work.span_pixels, rows_work.pixels_set + rows_work.span_pixels)
            << what << ", " << pass;
        EXPECT_EQ(whole_work.spans, rows_work.spans) << what << ", " << pass;
      }
    }
  }
}

TEST(GraphicsPrimitives, BarFillsTheSameRectangleFromAnyCorners) {
  std::vector<std::pair<int, int>> first;
  for (const auto& [x1, y1, x2, y2] : {std::tuple{10, 20, 30, 40}, std::tuple{30, 40, 10, 20},
                                       std::tuple{10, 40, 30, 20}, std::tuple{30, 20, 10, 40}}) {
    TestMachine machine;
    // A line colour unlike the fill colour makes an outline visible if one were drawn.
    SetColor(3);
    SetFillStyle(kSolidFill, 9);
    Bar(x1, y1, x2, y2);
    // Both corners belong to the bar, so 10 to 30 is 21 columns and 20 to 40 is 21 rows.
    EXPECT_EQ(machine.CountPixels(9), 21 * 21);
    EXPECT_EQ(machine.CountPixels(3), 0) << "a bar has no outline";
    // The first order of corners becomes the reference for the other three.
    if (first.empty()) first = PixelsOf(machine.pc, 9);
    EXPECT_EQ(PixelsOf(machine.pc, 9), first);
  }
}

// The maker's logo: a ring between two circles is filled, and nothing inside or outside it.
TEST(GraphicsPrimitives, FloodFillFillsJustTheRing) {
  TestMachine machine;
  SetColor(2);
  Circle(84, 96, 54);
  Circle(84, 96, 60);
  SetFillStyle(kSolidFill, 4);
  // The seed is 57 pixels below the centre, between the radii 54 and 60. Colour 2 is the border at
  // which the fill stops, and both circles were drawn in it.
  FloodFill(84, 96 + 57, 2);
  int ring = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const double distance = std::hypot(x - 84, y - 96);
      const int pixel = GetPixel(x, y);
      // The bands within a pixel of radius 54 and 60 are left unchecked, because the outlines
      // themselves lie there.
      if (distance < 53 || distance > 61) {
        EXPECT_EQ(pixel, 0) << x << "," << y;
      }
      if (distance > 55 && distance < 59) {
        EXPECT_EQ(pixel, 4) << x << "," << y;
      }
      ring += pixel == 4;
    }
  }
  EXPECT_GT(ring, 0);

  SetFillStyle(kSolidFill, 5);
  FloodFill(84, 96 + 54, 2);  // a seed on the border
  EXPECT_EQ(machine.CountPixels(5), 0);
}

TEST(GraphicsPrimitives, FloodFillCoversAWholeScreenAndStopsAtBorders) {
  TestMachine machine;
  SetColor(1);
  Line(0, 100, 639, 100);
  SetFillStyle(kSolidFill, 15);
  FloodFill(320, 300, 1);
  // Rows 101 to 479 are filled, which is 379 rows; the line in row 100 keeps its own colour.
  EXPECT_EQ(machine.CountPixels(15), 640 * 379);
  EXPECT_EQ(GetPixel(320, 50), 0);
  // The fill colour may equal what is already there: the region is still filled once.
  SetFillStyle(kSolidFill, 0);
  // Here filled pixels look just like unfilled ones, so the fill can't tell by colour where it has
  // been and still has to end. The region is rows 0 to 99, hence 100 rows of colour 0.
  FloodFill(320, 50, 1);
  EXPECT_EQ(machine.CountPixels(0), 640 * 100);
}

TEST(GraphicsPrimitives, FilledShapesHaveOutlineAndFillColours) {
  TestMachine machine;
  SetColor(7);
  SetFillStyle(kSolidFill, 9);
  FillEllipse(320, 240, 30, 20);
  EXPECT_EQ(GetPixel(320, 240), 9);
  EXPECT_EQ(GetPixel(350, 240), 7);
  EXPECT_EQ(GetPixel(320, 220), 7);
  // The outline sits exactly on the radius, so column 350 has the line colour and the next column
  // stays empty.
  EXPECT_EQ(GetPixel(351, 240), 0);

  TestMachine pie;
  SetColor(3);
  SetFillStyle(kSolidFill, 6);
  PieSlice(320, 240, 0, 90, 100);
  EXPECT_EQ(GetPixel(360, 200), 6);
  EXPECT_EQ(GetPixel(420, 240), 3);
  EXPECT_EQ(GetPixel(320, 140), 3);
  // This point and the one below are about 57 pixels from the centre, well within the radius, so
  // it is their direction alone that keeps them out of the slice.
  EXPECT_EQ(GetPixel(280, 200), 0);
  EXPECT_EQ(GetPixel(360, 280), 0);
  for (const auto& [x, y] : PixelsOf(pie.pc, 6)) EXPECT_TRUE(x >= 320 && y <= 240) << x << "," << y;
}

TEST(GraphicsPrimitives, ColoursKeepTheBitsTheModeHas) {
  {
    TestMachine machine;
    SetColor(0x13F);
    // The current colour keeps six bits, so 0x13F becomes 0x3F, but a pixel of this mode keeps
    // four: 0x1C is stored as 0x0C, and the line drawn in 0x3F shows as 15.
    EXPECT_EQ(GetColor(), 0x3F);
    PutPixel(1, 1, 0x1C);
    EXPECT_EQ(GetPixel(1, 1), 0x0C);
    Line(0, 5, 3, 5);
    EXPECT_EQ(GetPixel(2, 5), 15);
    // A point off the screen is ignored when written and reads as 0.
    PutPixel(-1, 700, 3);
    EXPECT_EQ(GetPixel(-1, 700), 0);
  }
  {
    TestMachine machine(Adapter::kCga);
    // This mode has one bit per pixel, so 3 is stored as 1 and 2 as 0.
    PutPixel(1, 1, 3);
    EXPECT_EQ(GetPixel(1, 1), 1);
    PutPixel(2, 1, 2);
    EXPECT_EQ(GetPixel(2, 1), 0);
  }
}

}  // namespace
}  // namespace zoomling::testing
