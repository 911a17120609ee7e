#include "present/intro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "shell/platform/graphics.h"
#include "shell/platform/keyboard.h"
#include "shell/platform/scan_codes.h"
#include "shell/platform/time_units.h"
#include "shell/state/world_state.h"
#include "tests/support/test_machine.h"

namespace zoomling {
namespace {

constexpr std::uint64_t kGuardKey_us = 2000 * kMicrosecondsPerSecond;  // ends a chase that never catches the child
constexpr std::uint16_t kFirstAudibleBuzz_hz = 20;

// A fresh machine and world as the title leaves them before the first match.
class StoryMachine {
 public:
  explicit StoryMachine(Adapter adapter = Adapter::kVga, std::int16_t delay_ms = 50, Machine pc = kDefaultMachine)
      : machine(adapter, true, pc) {
    ResetWorldState();
    world.graphMode = ModeOf(adapter)->mode;
    world.delayMs = delay_ms;
    world.precision = 2.0;
    world.soundOn = true;
    world.lastKey = kNeutralKey;
  }

  // The time the buzz began: the first tone the chase's end leads to.
  std::optional<std::uint64_t> BuzzStart_us() const {
    for (const auto& event : machine.host.speaker_events) {
      if (event.frequency_hz == kFirstAudibleBuzz_hz) return event.time_us;
    }
    return std::nullopt;
  }

  // Pixels of a colour in the band of a caption line, inside the arena frame.
  int CaptionPixels(int top_y, int color) const {
    constexpr int kLineHeight = 14;
    int count = 0;
    for (int y = top_y; y < top_y + kLineHeight; ++y) {
      for (int x = GetMaxColor() + 1; x < GetMaxX() - GetMaxColor(); ++x) count += GetPixel(x, y) == color ? 1 : 0;
    }
    return count;
  }

  bool Caught() const {
    const double dx = world.orbX - world.playerX;
    const double dy = world.orbY - world.playerY;
    return dx * dx + dy * dy < 144.0;
  }

  testing::TestMachine machine;
};

TEST(PlayIntroTest, KeyDuringTheOpeningEndsTheStoryWithTheKeyWaiting) {
  StoryMachine story;
  story.machine.PressAt(1 * kMicrosecondsPerSecond, "x");
  EXPECT_FALSE(PlayIntro());
  EXPECT_TRUE(world.demoMode);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_LT(story.machine.pc.now_us, 3 * kMicrosecondsPerSecond);
  EXPECT_GT(story.CaptionPixels(20, 15), 50) << "the opening caption, in colour M";
  EXPECT_EQ(world.delayMs, 50);
}

// The whole story, unattended: the orb hunts the child down on the game's physics, buzzes, and
// the master's captions stand white on black at the end.
TEST(PlayIntroTest, RunsToItsEndWhenTheOrbReachesTheChild) {
  StoryMachine story(Adapter::kVga, 20);
  story.machine.PressAt(kGuardKey_us, "x");
  ASSERT_TRUE(PlayIntro());
  EXPECT_TRUE(story.Caught());
  EXPECT_EQ(world.delayMs, 50) << "the chase's delay stays in force";
  EXPECT_EQ(world.playerThrust, 0.1);
  EXPECT_EQ(world.orbThrust, 1.0);
  EXPECT_TRUE(world.demoMode);
  EXPECT_EQ(world.lastKey, kNeutralKey);

  ASSERT_TRUE(story.BuzzStart_us().has_value());
  const auto& events = story.machine.host.speaker_events;
  EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const auto& event) { return event.frequency_hz == 100; }));
  EXPECT_EQ(story.machine.pc.speaker_hz, 0);
  // After the buzz: 15 s of the orb's captions, the fades, then 10 s of the master.
  EXPECT_GT(story.machine.pc.now_us - *story.BuzzStart_us(), 26 * kMicrosecondsPerSecond);

  const auto& registers = story.machine.pc.video.color_registers;
  EXPECT_EQ(registers[0], (Rgb6{0, 0, 0}));
  EXPECT_EQ(registers[1], (Rgb6{63, 63, 63}));
  EXPECT_GT(story.CaptionPixels(53, 1), 50);
  EXPECT_GT(story.CaptionPixels(69, 1), 20);
}

struct CaptionCase {
  Adapter adapter;
  int play_color, turn_color;
  std::optional<int> crimes_color;  // none in two colours, where the orb's colour 2 draws nothing
};

class CaptionTest : public ::testing::TestWithParam<CaptionCase> {};

// A first run finds when the buzz begins; the same run again with a key during the orb's captions
// stops there, with the captions of scenes 1 to 3 on the screen.
TEST_P(CaptionTest, CaptionsOfTheFirstThreeScenesStandInTheirColours) {
  std::uint64_t buzz_start_us = 0;
  {
    StoryMachine first_run(GetParam().adapter);
    first_run.machine.PressAt(kGuardKey_us, "x");
    ASSERT_TRUE(PlayIntro());
    buzz_start_us = *first_run.BuzzStart_us();
  }
  StoryMachine story(GetParam().adapter);
  story.machine.PressAt(buzz_start_us + 3 * kMicrosecondsPerSecond, "x");
  EXPECT_FALSE(PlayIntro());
  EXPECT_EQ(story.BuzzStart_us(), buzz_start_us) << "the same story again";
  EXPECT_GE(story.machine.pc.now_us, buzz_start_us + 15 * kMicrosecondsPerSecond)
      << "ends after the second orb caption";
  EXPECT_TRUE(KeyPressed());

  EXPECT_GT(story.CaptionPixels(37, GetParam().play_color), 20);
  EXPECT_GT(story.CaptionPixels(53, GetParam().play_color), 20);
  EXPECT_GT(story.CaptionPixels(85, GetParam().turn_color), 20);
  EXPECT_GT(story.CaptionPixels(101, GetParam().turn_color), 20);
  if (GetParam().crimes_color) {
    EXPECT_GT(story.CaptionPixels(117, *GetParam().crimes_color), 20);
    EXPECT_GT(story.CaptionPixels(133, *GetParam().crimes_color), 20);
  }
}

// In 16 colours the attack is told in colour 13 and the orb's crimes in its own cyan, colour 2;
// in two colours the one colour serves throughout.
INSTANTIATE_TEST_SUITE_P(Modes, CaptionTest,
                         ::testing::Values(CaptionCase{Adapter::kVga, 15, 13, 2},
                                           CaptionCase{Adapter::kCga, 1, 1, std::nullopt}));

// A delay of 0 plays as many frames as a delay of 1 ms would, then the chase runs at 50 ms.
TEST(PlayIntroTest, DelayOfZeroStillPlaysAndReachesTheChase) {
  StoryMachine story(Adapter::kVga, 0);
  story.machine.PressAt(kGuardKey_us, "x");
  ASSERT_TRUE(PlayIntro());
  EXPECT_EQ(world.delayMs, 50);
  EXPECT_TRUE(story.Caught());
}

struct FadeCase {
  const char* what;
  int color_register;
  std::array<int, 3> step;  // what each step adds to red, green and blue
  int palette_calls;        // a step's
};

// The story's four fades load their steps one after the other, with no pause: each lasts its
// palette calls, on the slowest machine and on the fastest.
TEST(PlayIntroTest, TheFadesLastWhatTheirPaletteCallsCost) {
  const FadeCase fades[] = {
      {"the child fades in", 1, {1, 1, 0}, 1},
      {"the orb fades in", 2, {0, 1, 1}, 1},
      {"the background fades to white", 0, {1, 1, 1}, 1},
      {"the captions turn white as the background turns black", 1, {1, 1, 1}, 2},
  };
  for (const Machine pc : {Machine::k286, Machine::kPentium}) {
    StoryMachine story(Adapter::kVga, 50, pc);
    story.machine.PressAt(kGuardKey_us, "x");
    // Each register's values as the host saw them change, with their times.
    std::array<std::vector<std::pair<std::uint64_t, std::array<int, 3>>>, 3> seen;
    story.machine.host.on_advance = [&](const Pc& machine) {
      for (std::size_t r = 0; r < seen.size(); ++r) {
        const Rgb6 value = machine.video.color_registers[r];
        const std::array<int, 3> rgb = {value.red, value.green, value.blue};
        if (seen[r].empty() || seen[r].back().second != rgb) seen[r].emplace_back(machine.now_us, rgb);
      }
    };
    ASSERT_TRUE(PlayIntro());
    const double palette_call_us =
        static_cast<double>(CostsOf(pc)[static_cast<std::size_t>(Cost::kPaletteLoad)]) / kNanosecondsPerMicrosecond;
    for (const FadeCase& fade : fades) {
      auto step_of = [&fade](const std::array<int, 3>& rgb) {
        for (int i = 1; i <= kFullIntensity; ++i) {
          if (rgb == std::array<int, 3>{i * fade.step[0], i * fade.step[1], i * fade.step[2]}) return i;
        }
        return 0;
      };
      // From the first step seen to the last one seen before the fade's end: the host looks only
      // when a whole microsecond has passed, so a fast machine's steps are seen a few at a time.
      std::optional<std::uint64_t> first_us, last_us;
      for (const auto& [time_us, rgb] : seen[static_cast<std::size_t>(fade.color_register)]) {
        const int step = step_of(rgb);
        if (step == kFullIntensity) break;
        if (step == 0) continue;
        if (!first_us) first_us = time_us;
        last_us = time_us;
      }
      ASSERT_TRUE(first_us) << fade.what;
      const int steps_between = kFullIntensity - 2;
      EXPECT_NEAR(static_cast<double>(*last_us - *first_us), steps_between * fade.palette_calls * palette_call_us,
                  2 * palette_call_us + 2)
          << fade.what << " on the " << MachineName(pc);
    }
  }
}

// Keys pressed while the child plays are its controls: the story goes on.
TEST(PlayIntroTest, KeyDuringPlayFiresTheChildsThrusterInstead) {
  StoryMachine story;
  story.machine.PressAt(12 * kMicrosecondsPerSecond, "Up");
  story.machine.PressAt(45 * kMicrosecondsPerSecond, "x");
  EXPECT_FALSE(PlayIntro());
  EXPECT_EQ(story.machine.host.keys_read, (std::vector<std::uint8_t>{0, scan_code::kUp}));
  EXPECT_GT(story.machine.pc.now_us, 45 * kMicrosecondsPerSecond);
  EXPECT_EQ(world.delayMs, 50) << "the chase began";
  EXPECT_TRUE(KeyPressed());
}

}  // namespace
}  // namespace zoomling
