#include "sim/verdict_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "shell/platform/graphics.h"
#include "shell/platform/keyboard.h"
#include "shell/state/round.h"
#include "shell/state/world_state.h"
#include "tests/support/test_machine.h"

namespace zoomling {
namespace {

Rgb6 Color(int red, int green, int blue) {
  return {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green), static_cast<std::uint8_t>(blue)};
}

class VerdictScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorldState();
    world.graphMode = machine.pc.video.mode.mode;
  }

  testing::TestMachine machine;
};

TEST_F(VerdictScreenTest, EachEndingLoadsItsOwnPalette) {
  const int ramp[] = {4, 8, 12, 16, 21, 25, 29, 33, 37, 42, 46, 50, 54, 58, 63};
  const int red_rising[] = {8, 16, 25, 33, 42, 50, 63, 63, 63, 63, 63, 63, 63, 63, 63};
  const int whitening[] = {0, 0, 0, 0, 0, 0, 0, 4, 12, 21, 29, 37, 46, 54, 63};
  const int red_falling[] = {58, 54, 50, 46, 42, 37, 33, 29, 25, 21, 16, 12, 8, 4, 0};
  for (char letter : {'O', 'Y', 'T'}) {
    ShowPrevailer(letter);
    for (int i = 1; i <= 15; ++i) {
      const int n = i - 1;
      const Rgb6 expected = letter == 'O'   ? Color(ramp[n], ramp[n], ramp[n])
                            : letter == 'Y' ? Color(red_rising[n], whitening[n], whitening[n])
                                            : Color(red_falling[n], 0, ramp[n]);
      EXPECT_EQ(machine.pc.video.color_registers[static_cast<std::size_t>(i)], expected) << letter << " register " << i;
    }
  }
}

struct SphereCase {
  Adapter adapter;
  std::vector<int> radii;  // of the first discs, largest first
};

// Each disc i is drawn in colour i with both radii R = (H - 3 M) div (2 i), centred R √0.5 left
// of and below (2 W div 3, H div 4). Smaller discs lie inside larger ones, touching only at that
// point, so each disc's top row and the row above it show its radius.
TEST(VerdictScreenSphere, DiscsShrinkTowardsTheUpperRight) {
  const SphereCase cases[] = {
      {Adapter::kVga, {217, 108, 72, 54}},
      {Adapter::kCga4, {95, 47, 31}},
  };
  for (const SphereCase& c : cases) {
    testing::TestMachine machine(c.adapter);
    ResetWorldState();
    world.graphMode = machine.pc.video.mode.mode;
    ShowPrevailer('O');
    const int width = GetMaxX() + 1;
    auto pixel = [&](int x, int y) {
      return static_cast<int>(machine.pc.video.pixels[static_cast<std::size_t>(y * width + x)]);
    };
    for (std::size_t n = 0; n < c.radii.size(); ++n) {
      const int color = static_cast<int>(n) + 1;
      const int radius = c.radii[n];
      const int offset = Round(std::sqrt(0.5) * radius);
      const int centre_x = (2 * GetMaxX()) / 3 - offset;
      const int top_y = GetMaxY() / 4 + offset - radius;
      EXPECT_EQ(pixel(centre_x, top_y), color) << "disc " << color << " radius " << radius;
      EXPECT_EQ(pixel(centre_x, top_y - 1), color - 1) << "disc " << color << " radius " << radius;
    }
  }
}

// On the 286 the discs take long enough to draw that a look at the screen every few milliseconds
// finds the sphere half done: the largest disc there, the smallest not yet.
TEST(VerdictScreenSphere, OnThe286TheDiscsAreSeenOneAfterAnother) {
  testing::TestMachine machine(Adapter::kVga, true, Machine::k286);
  ResetWorldState();
  world.graphMode = machine.pc.video.mode.mode;
  const std::vector<int> radii = {217, 108, 72, 54};
  auto disc_drawn = [&](const Pc& pc, std::size_t n) {
    const int offset = Round(std::sqrt(0.5) * radii[n]);
    const int x = (2 * (pc.video.mode.width - 1)) / 3 - offset;
    const int y = (pc.video.mode.height - 1) / 4 + offset - radii[n];
    return pc.video.pixels[static_cast<std::size_t>(y * pc.video.mode.width + x)] == n + 1;
  };
  int half_done_looks = 0;
  machine.LookEvery(5000, [&](const Pc& pc) {
    if (disc_drawn(pc, 0) && !disc_drawn(pc, radii.size() - 1)) ++half_done_looks;
  });
  ShowPrevailer('O');
  machine.StopLooking();
  EXPECT_GT(half_done_looks, 0);
  EXPECT_TRUE(disc_drawn(machine.pc, radii.size() - 1));
}

// Rows of a band that hold pixels of a colour inside the arena frame, which has every colour.
int RowsWithColor(const testing::TestMachine& machine, int color, int first_row, int last_row) {
  const int width = GetMaxX() + 1;
  int rows = 0;
  for (int y = first_row; y <= last_row; ++y) {
    for (int x = GetMaxColor() + 1; x < width - GetMaxColor() - 1; ++x) {
      if (machine.pc.video.pixels[static_cast<std::size_t>(y * width + x)] == color) {
        ++rows;
        break;
      }
    }
  }
  return rows;
}

// The texts stand in colour M div 2 below the sphere's discs of that colour: the winner's line at
// H div 2, the tie's two further lines at 2 H div 3 and 3 H div 4.
TEST_F(VerdictScreenTest, TheTieHasThreeLinesUnderTheHeadingTheOthersOne) {
  struct TextCase {
    char letter;
    bool winner_line;
    bool tie_lines;
  };
  const TextCase cases[] = {{'O', true, false}, {'Y', true, false}, {'T', true, true}, {'?', false, false}};
  const int text_color = GetMaxColor() / 2;
  const int height = GetMaxY();
  for (const TextCase& c : cases) {
    ShowPrevailer(c.letter);
    EXPECT_GT(RowsWithColor(machine, text_color, height / 3, height / 3 + 20), 0) << c.letter << " heading";
    EXPECT_EQ(RowsWithColor(machine, text_color, height / 2, height / 2 + 20) > 0, c.winner_line) << c.letter;
    EXPECT_EQ(RowsWithColor(machine, text_color, (2 * height) / 3, (2 * height) / 3 + 20) > 0, c.tie_lines) << c.letter;
    EXPECT_EQ(RowsWithColor(machine, text_color, (3 * height) / 4, (3 * height) / 4 + 20) > 0, c.tie_lines) << c.letter;
  }
}

// "The Orb" and "Zoomling!" differ in width; the winner's line ends where its text does.
TEST_F(VerdictScreenTest, TheWinnersNameIsWrittenAtAQuarterOfTheWidth) {
  const int width = GetMaxX() + 1;
  const int text_color = GetMaxColor() / 2;
  for (const auto& [letter, name] : {std::pair{'O', "The Orb"}, std::pair{'Y', "Zoomling!"}}) {
    ShowPrevailer(letter);
    SetTextStyle(kGothicFont, kHorizDir, 4);
    const int first_row = GetMaxY() / 2;
    const int last_row = first_row + TextHeight(name);
    int leftmost = width;
    int rightmost = -1;
    for (int y = first_row; y <= last_row; ++y) {
      for (int x = GetMaxColor() + 1; x < width - GetMaxColor() - 1; ++x) {
        if (machine.pc.video.pixels[static_cast<std::size_t>(y * width + x)] != text_color) continue;
        leftmost = std::min(leftmost, x);
        rightmost = std::max(rightmost, x);
      }
    }
    const int start_x = GetMaxX() / 4;
    EXPECT_GE(leftmost, start_x) << name;
    EXPECT_LE(leftmost, start_x + 16) << name;
    EXPECT_LE(rightmost, start_x + TextWidth(name)) << name;
    EXPECT_GE(rightmost, start_x + TextWidth(name) - 16) << name;
  }
}

// It takes only its drawing's time, which a fast machine does in a fraction of a slow one's.
TEST_F(VerdictScreenTest, DropsWaitingKeysAndWaitsForNone) {
  machine.Press("q");
  machine.Press("F5");
  ShowPrevailer('Y');
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(machine.host.speaker_events.size(), 0u);
  std::vector<std::uint64_t> elapsed_us;
  for (const Machine speed : {Machine::k286, Machine::kPentium}) {
    testing::TestMachine on(Adapter::kVga, true, speed);
    const std::uint64_t start_us = on.pc.now_us;
    ShowPrevailer('Y');
    elapsed_us.push_back(on.pc.now_us - start_us);
  }
  EXPECT_LT(4 * elapsed_us[1], elapsed_us[0]);
}

}  // namespace
}  // namespace zoomling
