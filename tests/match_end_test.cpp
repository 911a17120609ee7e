#include "sim/match_end.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "shell/platform/graphics.h"
#include "shell/platform/keyboard.h"
#include "shell/platform/speaker.h"
#include "shell/state/world_state.h"
#include "tests/support/test_machine.h"

namespace zoomling {
namespace {

TEST(ChooseVerdict, FollowsWhichThrustsReachedTwo) {
  struct VerdictCase {
    double player_thrust;
    double orb_thrust;
    const char* text;
    char letter;
    std::uint16_t tone_per_speed_hz;
  };
  const VerdictCase cases[] = {
      {2.0, 1.9, "You win!", 'Y', 50},
      {2.0000000000002, 2.0000000000002, "There is a tie!", 'T', 35},
      {1.0, 2.0, "Orb wins!", 'O', 25},
      {-3.0, 2.1, "Orb wins!", 'O', 25},
  };
  for (const VerdictCase& c : cases) {
    const Verdict verdict = ChooseVerdict(c.player_thrust, c.orb_thrust);
    EXPECT_EQ(verdict.text, c.text);
    EXPECT_EQ(verdict.letter, c.letter);
    EXPECT_EQ(verdict.tone_per_speed_hz, c.tone_per_speed_hz);
  }
}

// Frame 0 and every M-th frame would be the background: they show colour 1 instead. A counter that
// has wrapped past 32767 keeps giving colours of the cycle.
TEST(TrailColor, CyclesBelowTheTopColourAndSurvivesTheWrap) {
  struct TrailCase {
    std::int16_t frame;
    int max_color;
    int color;
  };
  const TrailCase cases[] = {
      {0, 15, 1},  {1, 15, 1},     {2, 15, 2},      {14, 15, 14}, {15, 15, 1},
      {16, 15, 1}, {32767, 15, 7}, {-32768, 15, 8},  // 32768 frames
      {-1, 15, 1},                                   // 65535 frames
      {0, 1, 1},   {5, 1, 1},      {-7, 1, 1},      {2, 3, 2},    {3, 3, 1},
  };
  for (const TrailCase& c : cases) EXPECT_EQ(TrailColor(c.frame, c.max_color), c.color) << c.frame;
  for (int frame = -32768; frame <= 32767; ++frame) {
    const int color = TrailColor(static_cast<std::int16_t>(frame), 15);
    ASSERT_GE(color, 1) << frame;
    ASSERT_LE(color, 14) << frame;
  }
}

class MatchEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorldState();
    world.graphMode = machine.pc.video.mode.mode;
    world.delayMs = 50;
    world.precision = 2.0;
    world.soundOn = true;
    world.playerThrust = 2.0000000000002;
    world.orbThrust = 1.0;
    world.lastKey = kNeutralKey;
  }

  testing::TestMachine machine;
};

// For M = 15: the verdict's own colour 0, 8, ... 50 over registers 0 to 6, full at 7, then the
// other two components whiten 8, ... 63 over registers 8 to 15.
TEST_F(MatchEndTest, EachVerdictLoadsItsOwnRamp) {
  const int rising[] = {0, 8, 16, 25, 33, 42, 50, 63, 63, 63, 63, 63, 63, 63, 63, 63};
  const int whitening[] = {0, 0, 0, 0, 0, 0, 0, 0, 8, 16, 25, 33, 42, 50, 58, 63};
  for (char letter : {'Y', 'T', 'O'}) {
    LoadVerdictPalette(letter);
    for (std::size_t i = 0; i <= 15; ++i) {
      const Rgb6 color = machine.pc.video.color_registers[i];
      const int own = letter == 'Y' ? color.red : letter == 'T' ? color.green : color.blue;
      const int first_other = letter == 'Y' ? color.green : color.red;
      const int second_other = letter == 'O' ? color.green : color.blue;
      EXPECT_EQ(own, rising[i]) << letter << " register " << i;
      EXPECT_EQ(first_other, whitening[i]) << letter << " register " << i;
      EXPECT_EQ(second_other, whitening[i]) << letter << " register " << i;
    }
  }
}

TEST_F(MatchEndTest, AKeyDuringTheAnimationEndsItAndLandsInLastKey) {
  machine.Press("q");  // left from the point sequence
  const std::uint64_t start_us = machine.pc.now_us;
  const std::uint64_t key_us = start_us + 1000000;
  machine.PressAt(key_us, "x");
  // The verdict screen begins with a mode set of its own.
  const int modes_before = machine.host.modes_entered;
  std::uint64_t verdict_us = 0;
  machine.LookEvery(0, [&](const Pc& pc) {
    if (verdict_us == 0 && machine.host.modes_entered > modes_before) verdict_us = pc.now_us;
  });
  EndMatch();
  machine.StopLooking();
  EXPECT_EQ(world.lastKey, 'x');
  ASSERT_EQ(machine.host.keys_read.size(), 2u);
  EXPECT_EQ(machine.host.keys_read[0], 'q');
  // The animation ends within a frame of the key; the verdict screen is drawn and holds 5 s.
  ASSERT_GT(verdict_us, key_us);
  EXPECT_LT(verdict_us - key_us, 250000u) << "a frame: its pause and its drawing";
  EXPECT_GE(machine.pc.now_us - verdict_us, 5000000u);
  EXPECT_EQ(machine.pc.speaker_hz, 0);
  EXPECT_LT(world.playerX, GetMaxX()) << "stopped before the text left the screen";
}

TEST_F(MatchEndTest, AKeyPressedWhileTheVerdictScreenIsHeldStaysWaiting) {
  world.precision = 0.03125;  // 16 pixels a frame: the text is off the screen within a second
  world.delayMs = 0;
  machine.PressAt(machine.pc.now_us + 3000000, "y");
  EndMatch();
  EXPECT_GT(world.playerX, GetMaxX());
  EXPECT_EQ(world.lastKey, kNeutralKey);
  ASSERT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'y');
}

// With sound on the tone follows the text's speed in steps of the verdict's factor; with sound off
// the point tone's 1000 Hz holds through the animation. Either way the verdict screen is silent.
TEST_F(MatchEndTest, TheAnimationsToneFollowsTheTextsSpeed) {
  struct ToneCase {
    double player_thrust;
    double orb_thrust;
    bool sound_on;
    int factor_hz;
  };
  const ToneCase cases[] = {{2.0, 1.0, true, 50}, {2.0, 2.0, true, 35}, {1.0, 2.0, true, 25}, {2.0, 1.0, false, 0}};
  for (const ToneCase& c : cases) {
    SetUp();
    world.playerThrust = c.player_thrust;
    world.orbThrust = c.orb_thrust;
    world.soundOn = c.sound_on;
    world.delayMs = 0;
    world.precision = 0.25;  // 2 pixels a frame: the text bounces before it leaves the screen
    Sound(1000);
    const std::size_t first = machine.host.speaker_events.size();
    EndMatch();
    const auto& events = machine.host.speaker_events;
    ASSERT_GT(events.size(), first);
    EXPECT_EQ(events.back().frequency_hz, 0);
    if (c.factor_hz == 0) {
      EXPECT_EQ(events.size(), first + 1) << "only the silence before the verdict screen";
      continue;
    }
    ASSERT_GT(events.size(), first + 3);
    for (std::size_t i = first; i + 1 < events.size(); ++i) {
      EXPECT_EQ(events[i].frequency_hz % c.factor_hz, 0) << events[i].frequency_hz;
    }
  }
}

// The counter passes 32767 frames and wraps; the animation goes on with valid colours and the
// verdict screen follows. Frames of 2 ms and their drawing: the key comes after some 38000 frames.
TEST_F(MatchEndTest, AnAnimationLongerThanTheFrameCounterEndsNormally) {
  world.delayMs = 1;
  world.precision = 1e9;
  world.soundOn = false;
  const std::uint64_t key_us = machine.pc.now_us + 90000000;
  machine.PressAt(key_us, "x");
  EndMatch();
  EXPECT_LT(world.finaleFrame, 0) << "the counter wrapped";
  EXPECT_GE(machine.pc.now_us, key_us + 5000000);
  EXPECT_EQ(world.lastKey, 'x');
}

TEST(MatchEndTwoColours, RunsInATwoColourMode) {
  testing::TestMachine machine(Adapter::kCga);
  ResetWorldState();
  world.graphMode = machine.pc.video.mode.mode;
  world.delayMs = 0;
  world.precision = 0.03125;
  world.playerThrust = 2.0;
  world.orbThrust = 1.0;
  EndMatch();
  EXPECT_GT(world.playerX, GetMaxX());
  for (std::uint8_t pixel : machine.pc.video.pixels) ASSERT_LE(pixel, 1);
}

}  // namespace
}  // namespace zoomling
