#include <gtest/gtest.h>

#include "shell/main_program.h"
#include "shell/platform/graphics.h"
#include "shell/state/round.h"
#include "shell/state/world_state.h"
#include "tests/support/test_machine.h"

namespace zoomling {
namespace {

struct ColorCase {
  double speed;
  int max_color;
  int color;
};

// The square root rounded; above c - 2 the top colour; never 0; the reserved colour never shows.
TEST(FigureColor, FollowsTheSquareRootOfTheSpeed) {
  const testing::TestMachine machine;
  const ColorCase cases[] =
      {
          {9.0, 15, 3}, {169.0, 15, 13}, {182.0, 15, 13}, {183.0, 15, 15},
          {0.2, 15, 1}, {0.0, 15, 1},    {196.0, 15, 15}, {4.0, 3, 3},
          {1.0, 3, 1},  {0.0, 1, 1},     {50.0, 1, 1},    {65536.0, 15, 1},  // 256 kept to 8 bits is 0, which becomes 1
      };
  for (const ColorCase& c : cases) {
    EXPECT_EQ(FigureColor(c.speed, c.max_color), c.color) << c.speed << " with c = " << c.max_color;
  }
}

TEST(Round, HalvesGoAwayFromZeroAndFarValuesSaturate) {
  EXPECT_EQ(Round(2.5), 3);
  EXPECT_EQ(Round(-2.5), -3);
  EXPECT_EQ(Round(5.6), 6);
  EXPECT_EQ(Round(13.49), 13);
  EXPECT_EQ(Round(-5.6), -6);
  EXPECT_EQ(Round(-13.49), -13);
  EXPECT_EQ(Round(0.49), 0);
  EXPECT_EQ(Round(-0.49), 0);
  EXPECT_EQ(Round(1e300), 1 << 30);
  EXPECT_EQ(Round(-1e300), -(1 << 30));
  EXPECT_EQ(Round(std::nan("")), 0);
}

// Inside the arena's frame, the leftmost lit pixel of some rows, or -1.
int LeftmostLit(const Pc& pc, int from_y, int to_y) {
  constexpr int kInsideFrame = 20;
  for (int x = kInsideFrame; x < pc.video.mode.width - kInsideFrame; ++x) {
    for (int y = from_y; y <= to_y; ++y) {
      if (pc.video.pixels[static_cast<std::size_t>(y * pc.video.mode.width + x)] != 0) return x;
    }
  }
  return -1;
}

TEST(AnnounceDifficulty, CentresItsMessageAndLeavesLaterTextsWhereTheyArePlaced) {
  for (const bool pro : {true, false}) {
    testing::TestMachine machine;
    ResetWorldState();
    world.proMode = pro;
    AnnounceDifficulty();
    const int message_left = LeftmostLit(machine.pc, 230, 250);
    EXPECT_GT(message_left, 200) << "centred on the screen";
    EXPECT_LT(message_left, 319);
    // A point message is placed by its top left corner.
    SetColor(15);
    OutTextXY(300, 100, "You win point!");
    EXPECT_NEAR(LeftmostLit(machine.pc, 100, 110), 300, 2) << pro;
  }
}

}  // namespace
}  // namespace zoomling
