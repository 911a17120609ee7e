#include "render/figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/platform/graphics.h"
#include "shell/platform/keyboard.h"
#include "shell/platform/scan_codes.h"
#include "shell/platform/speaker.h"
#include "shell/state/world_state.h"
#include "tests/support/test_machine.h"

namespace zoomling {
namespace {

constexpr int kCallerColor = 7;

class FiguresTest : public ::testing::Test {
 protected:
  FiguresTest() {
    ResetWorldState();
    world.diagonalFactor = std::sqrt(0.5);
    PlacePlayer(320, 240, 0, 0);
    SetColor(kCallerColor);
  }

  static void PlacePlayer(double x, double y, double vx, double vy) {
    world.playerX = x;
    world.playerY = y;
    world.playerVX = vx;
    world.playerVY = vy;
  }

  int LitPixels() const { return static_cast<int>(machine.pc.video.pixels.size()) - machine.CountPixels(0); }

  std::vector<std::uint16_t> TonesPlayed() const {
    std::vector<std::uint16_t> tones;
    for (const auto& event : machine.host.speaker_events) tones.push_back(event.frequency_hz);
    return tones;
  }

  testing::TestMachine machine;
};

struct FigurePoint {
  int x;
  int y;
};

struct MarkCase {
  std::uint8_t key;  // the capital letters share the keypad's scan codes
  std::string name;
  std::vector<FigurePoint> lit;
  std::vector<FigurePoint> dark;
};

// Player at rest at (320, 240); straight marks 10 long, diagonal ones 7.07 along each axis.
TEST_F(FiguresTest, EachKeyDrawsItsExhaustMark) {
  const std::vector<FigurePoint> diagonal_ends = {{327, 247}, {313, 247}, {327, 233}, {313, 233}};
  const std::vector<FigurePoint> straight_ends = {{320, 250}, {320, 230}, {330, 240}, {310, 240}};
  const MarkCase cases[] = {
      {'H', "Up", {{320, 250}, {320, 247}}, {{320, 233}, {320, 230}}},
      {'P', "Down", {{320, 230}, {320, 233}}, {{320, 247}, {320, 250}}},
      {'K', "Left", {{330, 240}, {327, 240}}, {{313, 240}, {310, 240}}},
      {'M', "Right", {{310, 240}, {313, 240}}, {{327, 240}, {330, 240}}},
      {'G', "Home", {{327, 247}}, {{313, 233}, {313, 247}, {327, 233}}},
      {'I', "PgUp", {{313, 247}}, {{327, 233}, {327, 247}, {313, 233}}},
      {'O', "End", {{327, 233}}, {{313, 247}, {327, 247}, {313, 233}}},
      {'Q', "PgDn", {{313, 233}}, {{327, 247}, {313, 247}, {327, 233}}},
      {'R', "Ins: the stop cross", diagonal_ends, straight_ends},
      {0, "no key", {{320, 240}, {325, 240}, {320, 235}}, diagonal_ends},
      {'a', "the neutral key", {}, diagonal_ends},
      {'L', "keypad 5", {}, diagonal_ends},
      {'J', "between the marks", {}, straight_ends},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetFillStyle(kSolidFill, 0);
    Bar(0, 0, 639, 479);
    SetColor(kCallerColor);
    world.lastKey = c.key;
    DrawPlayer();
    for (const FigurePoint& p : c.lit) EXPECT_EQ(GetPixel(p.x, p.y), kCallerColor) << "(" << p.x << ", " << p.y << ")";
    for (const FigurePoint& p : c.dark) EXPECT_EQ(GetPixel(p.x, p.y), 0) << "(" << p.x << ", " << p.y << ")";
    EXPECT_EQ(GetColor(), kCallerColor);
    EXPECT_EQ(world.lastKey, c.key);
  }
}

// Offsets are added before rounding: from x = 320.45 the Home mark ends at 328, not 320 + 7.
TEST_F(FiguresTest, OffsetsAreAddedBeforeRounding) {
  PlacePlayer(320.45, 240.45, 0, 0);
  world.lastKey = 'G';
  DrawPlayer();
  EXPECT_EQ(GetPixel(328, 248), kCallerColor);
}

TEST_F(FiguresTest, TheDiagonalFactorSetsTheDiagonalMarks) {
  world.diagonalFactor = 1.0;
  world.lastKey = 'R';
  DrawPlayer();
  for (const FigurePoint& p :
       {FigurePoint{330, 250}, FigurePoint{310, 230}, FigurePoint{310, 250}, FigurePoint{330, 230}}) {
    EXPECT_EQ(GetPixel(p.x, p.y), kCallerColor) << "(" << p.x << ", " << p.y << ")";
  }
}

// Before any match the factor is still 0: the diagonal marks shrink to the centre point.
TEST_F(FiguresTest, WithoutADiagonalFactorTheDiagonalMarksCollapse) {
  world.lastKey = 0;
  DrawPlayer();
  const std::vector<std::uint8_t> body_alone = machine.pc.video.pixels;
  world.diagonalFactor = 0.0;
  const std::uint8_t diagonal_keys[] = {'G', 'I', 'O', 'Q', 'R'};
  for (const std::uint8_t key : diagonal_keys) {
    SetFillStyle(kSolidFill, 0);
    Bar(0, 0, 639, 479);
    world.lastKey = key;
    DrawPlayer();
    EXPECT_EQ(machine.pc.video.pixels, body_alone) << "key " << key;
  }
}

// The cone: five lines to centre + velocity, from the centre and the rim's four points.
TEST_F(FiguresTest, TheConeShowsTheVelocity) {
  PlacePlayer(320, 240, 20, -10);
  world.orbX = 100;
  world.orbY = 100;
  world.orbVX = 0;
  world.orbVY = 30;
  world.lastKey = 0;
  DrawPlayer();
  DrawOrb();
  EXPECT_EQ(GetPixel(340, 230), kCallerColor);
  EXPECT_EQ(GetPixel(330, 235), kCallerColor);
  EXPECT_EQ(GetPixel(100, 130), kCallerColor);
  EXPECT_EQ(GetPixel(100, 120), kCallerColor);
  EXPECT_EQ(GetPixel(105, 100), kCallerColor);
  EXPECT_EQ(GetPixel(100, 95), kCallerColor);
}

// Erasing draws again in colour 0 and gives the caller its colour back.
TEST_F(FiguresTest, DrawnThenErasedOnBlackLeavesEveryPixelBlack) {
  const std::uint8_t keys[] = {'\0', 'a', 'G', 'H', 'I', 'K', 'M', 'O', 'P', 'Q', 'R'};
  for (const std::uint8_t key : keys) {
    SCOPED_TRACE(std::string("key ") + std::to_string(key));
    PlacePlayer(200.5, 150.5, 12.3, -7.6);
    world.orbX = 400.5;
    world.orbY = 300.49;
    world.orbVX = -33;
    world.orbVY = 4.5;
    world.lastKey = key;
    SetColor(kCallerColor);
    DrawPlayer();
    DrawOrb();
    ASSERT_GT(LitPixels(), 0);
    SetColor(9);
    ErasePlayer();
    EraseOrb();
    EXPECT_EQ(LitPixels(), 0);
    EXPECT_EQ(GetColor(), 9);
  }
}

TEST_F(FiguresTest, TheStopCrossSweepsFrom1600To1700Hz) {
  world.lastKey = scan_code::kIns;
  const std::uint64_t start_us = machine.pc.now_us;
  DrawPlayer();
  std::vector<std::uint16_t> sweep;
  for (std::uint16_t frequency_hz = 1600; frequency_hz <= 1700; ++frequency_hz) sweep.push_back(frequency_hz);
  EXPECT_EQ(TonesPlayed(), sweep);
  // 20 ms a step, and the few microseconds the speaker's ports and the drawing take.
  EXPECT_GE(machine.pc.now_us - start_us, 101u * 20'000u);
  EXPECT_LT(machine.pc.now_us - start_us, 101u * 20'100u);
  EXPECT_GE(machine.host.speaker_events[1].time_us - machine.host.speaker_events[0].time_us, 20'000u);
  EXPECT_LT(machine.host.speaker_events[1].time_us - machine.host.speaker_events[0].time_us, 20'100u);
  EXPECT_EQ(machine.pc.speaker_hz, 1700);

  // The next frame's erase plays it again.
  NoSound();
  machine.host.speaker_events.clear();
  ErasePlayer();
  EXPECT_EQ(TonesPlayed(), sweep);
}

std::vector<std::uint16_t> BurstTones() {
  std::vector<std::uint16_t> tones;
  for (int ring = 1; ring <= 36; ++ring) tones.push_back(static_cast<std::uint16_t>(25 * ring));
  return tones;
}

// 36 rings climbing through the ramp as fast as they are drawn, the tone climbing with them;
// the cone that follows is in the top colour whatever the caller set.
TEST_F(FiguresTest, TheRefreshBurstClimbsThroughTheRamp) {
  PlacePlayer(320, 240, 0, 20);
  world.lastKey = scan_code::kDel;
  const std::uint64_t start_us = machine.pc.now_us;
  DrawPlayer();
  const int ring_colors[] = {0, 0, 1, 1, 2, 2,  2,  3,  3,  4,  4,  5,  5,  5,  6,  6,  7,  7,
                             7, 8, 8, 9, 9, 10, 10, 10, 11, 11, 12, 12, 12, 13, 13, 14, 14, 15};
  for (int radius = 6; radius <= 36; ++radius) {
    EXPECT_EQ(GetPixel(320 + radius, 240), ring_colors[radius - 1]) << "ring " << radius;
  }
  EXPECT_EQ(GetPixel(320, 260), 15);
  EXPECT_EQ(GetPixel(320, 258), 15);
  EXPECT_EQ(GetColor(), 15);
  EXPECT_EQ(TonesPlayed(), BurstTones());
  // No pause between the rings: each tone follows the one before by a ring's drawing.
  const auto& events = machine.host.speaker_events;
  for (std::size_t ring = 1; ring < events.size(); ++ring) {
    EXPECT_LT(events[ring].time_us - events[ring - 1].time_us, 1000u) << ring;
  }
  EXPECT_GT(machine.pc.now_us, start_us);
  EXPECT_EQ(machine.pc.speaker_hz, 900);
}

// The burst sets its own colours, so the erase draws it again instead of removing it.
TEST_F(FiguresTest, ErasingTheBurstDrawsItAgain) {
  PlacePlayer(320, 240, 20, -10);
  world.lastKey = scan_code::kDel;
  DrawPlayer();
  const std::vector<std::uint8_t> drawn = machine.pc.video.pixels;
  machine.host.speaker_events.clear();
  SetColor(kCallerColor);
  ErasePlayer();
  EXPECT_EQ(machine.pc.video.pixels, drawn);
  EXPECT_EQ(GetColor(), kCallerColor);
  EXPECT_EQ(TonesPlayed(), BurstTones());
}

// Esc draws every code from Home to Del in turn, then restores Esc and draws its own cone.
TEST_F(FiguresTest, EscDrawsTheCompleteSet) {
  PlacePlayer(320, 240, 20, -10);
  world.lastKey = kEscKey;
  DrawPlayer();
  std::vector<std::uint16_t> expected;
  for (std::uint16_t frequency_hz = 1600; frequency_hz <= 1700; ++frequency_hz) expected.push_back(frequency_hz);
  const std::vector<std::uint16_t> burst = BurstTones();
  expected.insert(expected.end(), burst.begin(), burst.end());
  EXPECT_EQ(TonesPlayed(), expected);
  EXPECT_EQ(world.lastKey, kEscKey);
  EXPECT_EQ(GetPixel(340, 230), 15);
  EXPECT_EQ(GetPixel(356, 240), 15);  // the burst's last ring
  EXPECT_EQ(GetColor(), 15);

  ErasePlayer();
  EXPECT_EQ(world.lastKey, kEscKey);
  EXPECT_EQ(GetPixel(356, 240), 15);
  EXPECT_GT(LitPixels(), 0);
}

}  // namespace
}  // namespace zoomling
