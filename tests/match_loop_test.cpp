#include <gtest/gtest.h>

#include "shell/main_program.h"
#include "shell/round.h"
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
  EXPECT_EQ(Round(1e300), 1 << 30);
  EXPECT_EQ(Round(-1e300), -(1 << 30));
  EXPECT_EQ(Round(std::nan("")), 0);
}

}  // namespace
}  // namespace zoomling
