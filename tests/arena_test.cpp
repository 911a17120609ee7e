/*
 * Draws the arena on a simulated machine and reads back pixels, palette and drawing state, so a
 * change in the frame, the gauges or the colours shows up as a failed coordinate. The fixture
 * builds the machine for one adapter and puts that adapter's mode into the shared world state,
 * after which a test calls ResetScreen or DrawArena. Colour numbers are checked through GetPixel;
 * what the player would see is checked on an image composed from video memory and palette. Two
 * small derived fixtures repeat the frame checks with four and with two colours, where the frame
 * and gauges shrink.
 */
#include "render/arena.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "shell/platform/adapter.h"
#include "shell/platform/graphics.h"
#include "shell/platform/screen_image.h"
#include "shell/state/world_state.h"
#include "tests/support/test_machine.h"

namespace zoomling {
namespace {

struct Shown {
  int red = 0;
  int green = 0;
  int blue = 0;
  friend bool operator==(const Shown&, const Shown&) = default;
};

Shown ShownAt(const RgbImage& image, int x, int y) {
  // Pixels lie row by row, three bytes apiece: (1, 240) on a screen 640 wide starts at (240 * 640
  // + 1) * 3 = 460803. The position is not checked, so it must lie inside the image.
  const std::size_t at =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 3;
  return {image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
}

struct PixelCase {
  int x;
  int y;
  int color;
};

// Non-fatal expectations, so one run reports the whole set of wrong pixels with their coordinates.
void ExpectPixels(const std::vector<PixelCase>& cases) {
  for (const PixelCase& c : cases) EXPECT_EQ(GetPixel(c.x, c.y), c.color) << "at (" << c.x << ", " << c.y << ")";
}

class ArenaTest : public ::testing::Test {
 protected:
  // The machine is a member and so exists before the body runs. The default adapter lets the plain
  // fixture serve the VGA tests, while derived fixtures pass their own.
  explicit ArenaTest(Adapter adapter = Adapter::kVga) : machine(adapter) {
    ResetWorldState();
    world.graphMode = ModeOf(adapter)->mode;
  }
  testing::TestMachine machine;
};

using VgaArena = ArenaTest;

// 640 x 480 in 16 colours: a frame 16 pixels wide, gauges on rows 7 ... 203.
TEST_F(VgaArena, FrameRingsAndGauges) {
  ResetScreen();
  std::vector<PixelCase> cases;
  // Ring r lies r pixels in from the edge and has colour r. Row 240 is below the gauges, so the
  // left and right sides are met there undisturbed.
  for (int ring = 0; ring <= 15; ++ring) {
    cases.push_back({ring, 240, ring});        // left
    cases.push_back({639 - ring, 240, ring});  // right
    cases.push_back({320, ring, ring});        // top
    cases.push_back({320, 479 - ring, ring});  // bottom
  }
  // Where two rings cross, the higher number wins: (636, 470) is 3 from the right and 9 from the
  // bottom, so it shows 9. A gauge row counts from 0 at y = 7 and its root is rounded to nearest:
  // y = 163 gives √156 = 12.49, colour 12, and y = 164 gives √157 = 12.53, colour 13. From y = 190
  // the root rounds to 14, which appears as 15.
  cases.insert(cases.end(), {
                                {16, 240, 0},
                                {623, 240, 0},
                                {320, 16, 0},
                                {320, 463, 0},  // inside the frame
                                {10, 3, 10},
                                {2, 5, 5},
                                {636, 470, 9},  // later rings overdraw the corners
                                // Gauge edges by row: the square root of the row number, the reserved 14 shown as 15.
                                {3, 7, 0},
                                {11, 7, 0},
                                {3, 8, 1},
                                {3, 9, 1},
                                {3, 10, 2},
                                {11, 13, 2},
                                {3, 14, 3},
                                {3, 163, 12},
                                {3, 164, 13},
                                {11, 189, 13},
                                {3, 190, 15},
                                {11, 203, 15},
                                {628, 7, 0},
                                {636, 8, 1},
                                {628, 164, 13},
                                {636, 190, 15},
                                {628, 203, 15},
                                // The channels, with the rings that crossed them blacked out.
                                {4, 100, 0},
                                {7, 7, 0},
                                {10, 203, 0},
                                {629, 100, 0},
                                {635, 203, 0},
                                // Below and above the gauges the rings run on.
                                {5, 204, 5},
                                {10, 204, 10},
                                {633, 204, 6},
                                {5, 6, 6},
                            });
  ExpectPixels(cases);
  // Covers the full height of the gauges, 14² + 1 = 197 rows. The assertions are fatal, so a
  // misplaced gauge stops at its first bad pixel instead of flooding the log.
  for (int y = 7; y <= 203; ++y) {
    for (int x = 4; x <= 10; ++x) ASSERT_EQ(GetPixel(x, y), 0) << "left channel at (" << x << ", " << y << ")";
    for (int x = 629; x <= 635; ++x) ASSERT_EQ(GetPixel(x, y), 0) << "right channel at (" << x << ", " << y << ")";
    ASSERT_EQ(GetPixel(3, y), GetPixel(11, y)) << "row " << y;
    ASSERT_EQ(GetPixel(3, y), GetPixel(628, y)) << "row " << y;
    ASSERT_EQ(GetPixel(3, y), GetPixel(636, y)) << "row " << y;
    ASSERT_NE(GetPixel(3, y), 14) << "row " << y;
  }
}

TEST_F(VgaArena, EasyPaletteRampsFromBlueToRedWithTheReservedColourBlack) {
  ResetScreen();
  // Entry i is 63 * i / 15 truncated, so 13 gives 54. The blue table is the same ramp backwards
  // from entry 1: blue[i] equals rising[16 - i].
  const std::array<std::uint8_t, 16> rising = {0, 4, 8, 12, 16, 21, 25, 29, 33, 37, 42, 46, 50, 54, 58, 63};
  const std::array<std::uint8_t, 16> blue = {0, 63, 58, 54, 50, 46, 42, 37, 33, 29, 25, 21, 16, 12, 8, 4};
  const VideoMemory& video = machine.pc.video;
  for (std::size_t i = 1; i <= 13; ++i) {
    EXPECT_EQ(video.palette_map[i], i) << "entry " << i;
    EXPECT_EQ(video.color_registers[i], (Rgb6{rising[i], 0, blue[i]})) << "register " << i;
  }
  EXPECT_EQ(video.palette_map[14], 0);
  // Register 14 holds full red rather than the ramp's (58, 0, 8). It stays unseen because palette
  // entry 14 points to register 0.
  EXPECT_EQ(video.color_registers[14], (Rgb6{63, 0, 0}));
  EXPECT_EQ(video.color_registers[15], (Rgb6{63, 0, 4}));
  // Entry 15 leads to register 63, so the ramp value in register 15 does not reach the screen
  // either.
  EXPECT_EQ(video.palette_map[15], 63);  // the mode's default entry: white
  // ResetScreen leaves the reserved colour, one below the highest, as the drawing colour; the
  // other adapters' tests expect 2 of 0 to 3, and 0 of 0 to 1.
  EXPECT_EQ(GetColor(), 14);

  // Through the palette, as the player sees the rings.
  const RgbImage image = ComposeScreen(machine.pc, machine.pc.now_us);
  const Shown black = ShownAt(image, 0, 240);
  EXPECT_EQ(black, (Shown{0, 0, 0}));
  EXPECT_EQ(ShownAt(image, 14, 240), black);
  const Shown white = ShownAt(image, 15, 240);
  EXPECT_EQ(white.red, white.green);
  EXPECT_EQ(white.green, white.blue);
  EXPECT_GT(white.red, 200);
  const Shown deep_blue = ShownAt(image, 1, 240);
  EXPECT_EQ(deep_blue.green, 0);
  EXPECT_GT(deep_blue.blue, deep_blue.red);
  const Shown purple = ShownAt(image, 8, 240);
  // The two ramps meet at colour 8, where red and blue are both 33.
  EXPECT_EQ(purple.red, purple.blue);
  EXPECT_EQ(purple.green, 0);
  const Shown red = ShownAt(image, 13, 240);
  EXPECT_GT(red.red, red.blue);
}

TEST_F(VgaArena, ProModeSwapsRedForGreenAndKeepsBlue) {
  ResetScreen();
  const RgbImage easy = ComposeScreen(machine.pc, machine.pc.now_us);
  world.proMode = true;
  ResetScreen();
  const RgbImage pro = ComposeScreen(machine.pc, machine.pc.now_us);
  for (int ring = 1; ring <= 13; ++ring) {
    const Shown easy_ring = ShownAt(easy, ring, 240);
    const Shown pro_ring = ShownAt(pro, ring, 240);
    // Easy colours have no green, so exchanging the first two channels turns (r, 0, b) into (0, r,
    // b).
    EXPECT_EQ(pro_ring, (Shown{easy_ring.green, easy_ring.red, easy_ring.blue})) << "colour " << ring;
    EXPECT_GT(pro_ring.green + pro_ring.blue, 0) << "colour " << ring;
  }
  EXPECT_EQ(ShownAt(pro, 14, 240), (Shown{0, 0, 0}));
  EXPECT_EQ(ShownAt(pro, 15, 240), ShownAt(easy, 15, 240));
  EXPECT_EQ(machine.pc.video.color_registers[14], (Rgb6{63, 0, 0}));
}

TEST_F(VgaArena, ResettingClearsTheScreenAndResettingTwiceChangesNothing) {
  SetColor(9);
  Line(100, 100, 200, 200);
  ResetScreen();
  EXPECT_EQ(GetPixel(150, 150), 0);
  const std::vector<std::uint8_t> once_pixels = machine.pc.video.pixels;
  // A copy by value, taken before the second reset, so that reset cannot change what it is
  // compared with.
  const VideoMemory once = machine.pc.video;
  ResetScreen();
  EXPECT_EQ(machine.pc.video.pixels, once_pixels);
  EXPECT_EQ(machine.pc.video.palette_map, once.palette_map);
  EXPECT_EQ(machine.pc.video.color_registers, once.color_registers);
}

// The frame is repaired over what is there, without touching the palette.
TEST_F(VgaArena, DrawArenaRepairsTheFrameAndLeavesThePalette) {
  ResetScreen();
  const std::vector<std::uint8_t> reset_pixels = machine.pc.video.pixels;
  const VideoMemory reset = machine.pc.video;
  SetColor(5);
  SetFillStyle(kSolidFill, 5);
  Bar(0, 0, 639, 479);
  DrawArena();
  // The middle keeps the fill: DrawArena paints only the frame and does not clear the screen,
  // unlike ResetScreen.
  EXPECT_EQ(GetPixel(320, 240), 5);
  EXPECT_EQ(GetPixel(7, 100), 0);
  for (int y = 0; y <= 479; ++y) {
    // Columns from both sides of the frame: outermost ring, gauge edges, channels and the
    // innermost left ring. The saved pixels hold one byte per pixel, 640 to a row.
    for (int x : {0, 3, 7, 11, 15, 624, 631, 639})
      ASSERT_EQ(GetPixel(x, y), reset_pixels[static_cast<std::size_t>(y * 640 + x)]);
  }
  EXPECT_EQ(machine.pc.video.palette_map, reset.palette_map);
  EXPECT_EQ(machine.pc.video.color_registers, reset.color_registers);
  // DrawArena ends with black as both drawing and fill colour, so a caller must set its own colour
  // before drawing on.
  EXPECT_EQ(GetColor(), 0);
  EXPECT_EQ(machine.pc.graphics.fill_pattern, kSolidFill);
  EXPECT_EQ(machine.pc.graphics.fill_color, 0);
}

class Cga4Arena : public ArenaTest {
 protected:
  // TEST_F builds its fixture without arguments, so the adapter has to be fixed here.
  Cga4Arena() : ArenaTest(Adapter::kCga4) {}
};

// 320 x 200 in four colours: a frame 4 wide; gauges of rows 1 ... 5, the reserved 2 shown as 3.
TEST_F(Cga4Arena, FrameRingsAndGauges) {
  ResetScreen();
  // The VGA gauge rule with rows counted from y = 1: row 3 has √3 = 1.73, which rounds to the
  // reserved 2 and is shown as 3. The gauge ends at 2² = 4, which is y = 5.
  ExpectPixels({
      {0, 100, 0},
      {1, 100, 1},
      {2, 100, 2},
      {3, 100, 3},
      {4, 100, 0},
      {319, 100, 0},
      {318, 100, 1},
      {317, 100, 2},
      {316, 100, 3},
      {315, 100, 0},
      {160, 0, 0},
      {160, 1, 1},
      {160, 2, 2},
      {160, 3, 3},
      {160, 4, 0},
      {160, 199, 0},
      {160, 198, 1},
      {160, 197, 2},
      {160, 196, 3},
      // Gauge edges, rows 1 to 5 in colours 0, 1, 1, 3, 3; channel column 1 (left), 318 (right).
      {0, 1, 0},
      {0, 2, 1},
      {0, 3, 1},
      {0, 4, 3},
      {0, 5, 3},
      {2, 1, 0},
      {2, 2, 1},
      {2, 3, 1},
      {2, 4, 3},
      {2, 5, 3},
      {319, 2, 1},
      {319, 4, 3},
      {317, 3, 1},
      {317, 5, 3},
      {1, 1, 0},
      {1, 3, 0},
      {1, 5, 0},
      {318, 2, 0},
      {318, 5, 0},
      {1, 6, 1},
      {318, 6, 1},
      {0, 6, 0},
      {2, 6, 2},
  });
  EXPECT_EQ(GetColor(), 2);
}

class CgaArena : public ArenaTest {
 protected:
  CgaArena() : ArenaTest(Adapter::kCga) {}
};

// 640 x 200 in two colours: a frame 2 wide; the one-row gauge is blanked again by its channel.
TEST_F(CgaArena, FrameRingsAndTheBlankedGauge) {
  ResetScreen();
  // Ring 1 runs the full width of row 1, over the sides of ring 0. Row 0 is black even at columns
  // 1 and 638, where the gauge was blanked.
  for (int x = 0; x <= 639; ++x) {
    ASSERT_EQ(GetPixel(x, 0), 0) << "top row at " << x;
    ASSERT_EQ(GetPixel(x, 1), 1) << "ring 1 at " << x;
    ASSERT_EQ(GetPixel(x, 198), 1) << "ring 1 at " << x;
  }
  // Columns 1 and 638 are left out because the sides of ring 1 reach down through the bottom row;
  // the list below expects colour 1 there.
  for (int x = 2; x <= 637; ++x) ASSERT_EQ(GetPixel(x, 199), 0) << "bottom row at " << x;
  ExpectPixels({{0, 100, 0},
                {1, 100, 1},
                {2, 100, 0},
                {638, 100, 1},
                {639, 100, 0},
                {320, 2, 0},
                {0, 199, 0},
                {1, 199, 1},
                {638, 199, 1},
                {639, 199, 0}});
  EXPECT_EQ(GetColor(), 0);

  // Fixed colours: loading register 0 with red shows nothing.
  const RgbImage image = ComposeScreen(machine.pc, machine.pc.now_us);
  EXPECT_EQ(ShownAt(image, 320, 100), (Shown{0, 0, 0}));
  const Shown ring = ShownAt(image, 1, 100);
  EXPECT_GT(ring.red + ring.green + ring.blue, 0);
}

}  // namespace
}  // namespace zoomling
