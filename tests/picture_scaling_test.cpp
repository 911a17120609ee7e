/*
 * Checks how a picture is fitted into an output of another size and how its rows and columns are
 * then picked from the source. FitPicture gives the place and size of the picture, and
 * NearestSourceIndices gives for each target row or column the source index it shows. The tests of
 * the indices look at their steps: 0 repeats a source row, 1 moves on by one and 2 drops one.
 */
#include "hosts/pacing/picture_scaling.h"

#include <gtest/gtest.h>

#include <set>

namespace zoomling {
namespace {

TEST(PictureScaling, PictureKeepsFourToThreeCentred) {
  // The size comes first, then the centring: 901x400 allows a width of 400 * 4 / 3 = 533, and (901
  // - 533) / 2 = 184 is left at the left side.
  const struct {
    int width, height;
    PictureRect picture;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},    {1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
      {800, 1000, {0, 200, 800, 600}},                                      // tall: bars above and below
      {901, 400, {184, 0, 533, 400}},  // odd sizes round down, never past the output
      {321, 240, {0, 0, 320, 240}},
  };
  for (const auto& fit : cases) {
    SCOPED_TRACE(::testing::Message() << fit.width << "x" << fit.height);
    const PictureRect picture = FitPicture(fit.width, fit.height);
    EXPECT_EQ(picture, fit.picture);
    EXPECT_LE(picture.x + picture.width, fit.width);
    EXPECT_LE(picture.y + picture.height, fit.height);
  }
}

TEST(PictureScaling, NearestNeighbourShowsEverySourceRowWhenEnlarging) {
  const struct {
    int source, target;
  } cases[] = {{480, 480}, {200, 480}, {350, 480}, {400, 540}, {480, 1080}, {348, 720}};
  for (const auto& scale : cases) {
    SCOPED_TRACE(::testing::Message() << scale.source << " -> " << scale.target);
    const std::vector<int> rows = NearestSourceIndices(scale.source, scale.target);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(scale.target));
    // Both ends of the source must be shown, so that enlarging does not cut off the picture's
    // edge.
    EXPECT_EQ(rows.front(), 0);
    EXPECT_EQ(rows.back(), scale.source - 1);
    for (std::size_t row = 1; row < rows.size(); ++row) {
      EXPECT_GE(rows[row], rows[row - 1]);
      EXPECT_LE(rows[row], rows[row - 1] + 1);  // no source row skipped
    }
  }
}

TEST(PictureScaling, WholeScalingRepeatsEachRowEqually) {
  const std::vector<int> rows = NearestSourceIndices(200, 600);
  for (std::size_t row = 0; row < 600; ++row) EXPECT_EQ(rows[row], static_cast<int>(row / 3));
}

TEST(PictureScaling, ShrinkingDropsRowsEvenly) {
  // The text screen's 720 columns in a 640-pixel picture: one column in nine goes.
  const std::vector<int> columns = NearestSourceIndices(720, 640);
  const std::set<int> shown(columns.begin(), columns.end());
  // As many different columns as targets means that none is shown twice. The 80 dropped ones
  // appear as steps of 2.
  EXPECT_EQ(shown.size(), 640u);
  for (std::size_t column = 1; column < columns.size(); ++column) {
    EXPECT_GE(columns[column] - columns[column - 1], 1);
    EXPECT_LE(columns[column] - columns[column - 1], 2);
  }
}

}  // namespace
}  // namespace zoomling
