#include "present/title.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/platform/graphics.h"
#include "shell/platform/keyboard.h"
#include "shell/platform/time_units.h"
#include "shell/state/world_state.h"
#include "tests/support/test_machine.h"

namespace zoomling {
namespace {

// Odd and above 84 Hz: no sweep of the title and no buzz of the story plays it, the closing rise does.
constexpr std::uint16_t kRiseMark_hz = 99;
constexpr std::uint16_t kWarbleHigh_hz = 302;
constexpr std::uint16_t kLongTone_hz = 220;

constexpr Rgb6 kBlackColour{0, 0, 0};
constexpr Rgb6 kRed{63, 0, 0};
constexpr Rgb6 kWhiteColour{63, 63, 63};
constexpr Rgb6 kBlue{0, 0, 63};
constexpr Rgb6 kMagenta{63, 0, 63};
constexpr Rgb6 kRampColor4{16, 0, 50};  // what the arena's easy ramp loads into register 4

class TitleTest : public ::testing::Test {
 protected:
  TitleTest() {
    ResetWorldState();
    world.graphMode = ModeOf(Adapter::kVga)->mode;
    world.delayMs = 50;
    world.precision = 2.0;
    world.soundOn = true;
    world.lastKey = 'z';
  }

  Rgb6 Register(int color_register) const {
    return machine.pc.video.color_registers[static_cast<std::size_t>(color_register)];
  }

  int EventsAt(std::uint16_t frequency_hz) const {
    const auto& events = machine.host.speaker_events;
    return static_cast<int>(std::count_if(events.begin(), events.end(),
                                          [&](const auto& event) { return event.frequency_hz == frequency_hz; }));
  }

  int RisesHeard() const {
    const auto& events = machine.host.speaker_events;
    int rises = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (events[i].frequency_hz == kRiseMark_hz && (i == 0 || events[i - 1].frequency_hz != kRiseMark_hz)) ++rises;
    }
    return rises;
  }

  // The key left for the caller, read now.
  std::optional<std::uint8_t> WaitingKey() {
    if (!KeyPressed()) return std::nullopt;
    return ReadKey();
  }

  // The fastest machine: its drawing adds little to the title's paced sweeps and pauses, so the
  // check points below stay near their times on the slower machines too.
  testing::TestMachine machine{Adapter::kVga, true, Machine::kPentium};
};

// A 640 x 480 screen: centre (319, 239); outer disc radius 209, quarter ring 119 to 179.
TEST_F(TitleTest, KeyDuringThePresentsPauseEndsTheTitleBeforeAnySound) {
  machine.PressAt(1 * kMicrosecondsPerSecond, "x");
  ShowTitle();
  EXPECT_TRUE(machine.host.speaker_events.empty());
  EXPECT_EQ(world.lastKey, 'z');
  EXPECT_EQ(WaitingKey(), 'x');
  EXPECT_LT(machine.pc.now_us, 3 * kMicrosecondsPerSecond);

  EXPECT_EQ(GetPixel(319, 239), 1) << "inner disc";
  EXPECT_EQ(GetPixel(319 - 150, 239), 1) << "outer disc";
  EXPECT_EQ(GetPixel(319 + 100, 239 - 100), 3) << "quarter ring, upper right";
  EXPECT_EQ(GetPixel(319 - 100, 239 + 100), 1) << "no ring in the other quarters";
  for (int color_register = 1; color_register <= 3; ++color_register) EXPECT_EQ(Register(color_register), kBlackColour);
}

struct CheckPointCase {
  const char* name;
  std::uint64_t press_ms;
  Rgb6 disc, ring, title, shadow;
  bool long_tone_heard;
  bool warble_heard;
};

class TitleCheckPointTest : public TitleTest, public ::testing::WithParamInterface<CheckPointCase> {};

// The sweeps take one retrace a step, 60 a second in 640 x 480: the emblem's fade ends near 3.55 s,
// the title's four sweeps near 9.3 s, the shadow's two near 11.1 s; the tones end near 16.4 s.
TEST_P(TitleCheckPointTest, KeyEndsTheTitleSilentlyWithTheKeyStillWaiting) {
  const CheckPointCase& param = GetParam();
  machine.PressAt(param.press_ms * 1000, "x");
  ShowTitle();
  EXPECT_EQ(machine.pc.speaker_hz, 0);
  EXPECT_EQ(world.lastKey, 'z');
  EXPECT_EQ(WaitingKey(), 'x');
  EXPECT_EQ(Register(1), param.disc);
  EXPECT_EQ(Register(3), param.ring);
  EXPECT_EQ(Register(2), param.title);
  EXPECT_EQ(Register(4), param.shadow);
  EXPECT_EQ(EventsAt(kLongTone_hz) > 0, param.long_tone_heard);
  EXPECT_EQ(EventsAt(kWarbleHigh_hz) > 0, param.warble_heard);
  EXPECT_EQ(RisesHeard(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Times, TitleCheckPointTest,
    ::testing::Values(
        CheckPointCase{"DuringEmblemFade", 3000, kRed, kWhiteColour, kBlackColour, kRampColor4, false, false},
        CheckPointCase{"DuringEmblemPause", 4500, kRed, kWhiteColour, kBlackColour, kRampColor4, false, false},
        CheckPointCase{"DuringTitleToRed", 6000, kRed, kWhiteColour, kRed, kRampColor4, false, false},
        CheckPointCase{"DuringTitleToBlue", 8800, kRed, kWhiteColour, kBlue, kBlue, false, false},
        CheckPointCase{"DuringShadowToMagenta", 10800, kRed, kWhiteColour, kBlue, kMagenta, false, false},
        CheckPointCase{"DuringLongTones", 12500, kRed, kWhiteColour, kBlue, kMagenta, true, false},
        CheckPointCase{"DuringWarble", 15500, kRed, kWhiteColour, kBlue, kMagenta, true, true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(TitleTest, TitleEndsBlueOverMagentaWithTheExtrusionAndVersionLabel) {
  machine.PressAt(14500 * 1000, "x");
  ShowTitle();
  // The extrusion's copies step up and left from (106, 160) through every colour; the top face
  // ends black. The title's own colour 2 and its shadow's colour 4 still show round them.
  int colors_seen = 0;
  for (int color = 1; color <= GetMaxColor(); ++color) {
    int count = 0;
    for (int y = 140; y < 240; ++y) {
      for (int x = 80; x < 600; ++x) count += GetPixel(x, y) == color ? 1 : 0;
    }
    colors_seen += count > 0 ? 1 : 0;
  }
  EXPECT_GE(colors_seen, 12);
}

// Every tone of a sweep is heard for a while before the next one replaces it.
TEST_F(TitleTest, SweepTonesEachSoundForAMoment) {
  machine.PressAt(11500 * 1000, "x");
  ShowTitle();
  const auto& events = machine.host.speaker_events;
  ASSERT_GT(events.size(), 300u);
  for (std::size_t i = 0; i + 1 < events.size(); ++i) {
    if (events[i].frequency_hz == 0) continue;
    EXPECT_GE(events[i + 1].time_us - events[i].time_us, 1000u)
        << "tone " << events[i].frequency_hz << " Hz at " << events[i].time_us;
  }
  EXPECT_GT(EventsAt(126), 100) << "the steady 126 Hz alternates with the sweeping tones";
}

struct WaitKeyCase {
  const char* name;
  std::vector<std::string> keys_during_wait;
  std::vector<std::uint8_t> codes_read;
};

class TitleWaitTest : public TitleTest, public ::testing::WithParamInterface<WaitKeyCase> {};

// The wait runs from about 15.4 s for ten seconds; the story then pauses 5 seconds before its
// child fades in and starts to play, and a key in that pause ends it at the check after the fade
// (once the child plays, a key steers it instead). The closing rise then plays once.
TEST_P(TitleWaitTest, KeysDuringTheWaitOpenTheHelpOrAreRemembered) {
  const WaitKeyCase& param = GetParam();
  std::uint64_t press_us = 17 * kMicrosecondsPerSecond;
  for (const std::string& key : param.keys_during_wait) {
    machine.PressAt(press_us, key);
    press_us += 2 * kMicrosecondsPerSecond;
  }
  machine.PressAt(30 * kMicrosecondsPerSecond, "y");
  ShowTitle();

  EXPECT_EQ(machine.host.keys_read, param.codes_read) << "the help reads Esc";
  EXPECT_EQ(world.lastKey, kNeutralKey);
  EXPECT_EQ(WaitingKey(), 'y') << "the key that ended the story waits for the caller";
  EXPECT_EQ(RisesHeard(), 1);
  ASSERT_GE(machine.host.speaker_events.size(), 2u);
  EXPECT_EQ(machine.host.speaker_events.rbegin()[1].frequency_hz, 100);
  EXPECT_EQ(machine.pc.speaker_hz, 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, TitleWaitTest,
                         ::testing::Values(WaitKeyCase{"QuestionMark", {"?", "Esc"}, {'?', 27}},
                                           WaitKeyCase{"F5", {"F5", "Esc"}, {0, '?', 27}},
                                           WaitKeyCase{"OtherKey", {"x"}, {'x'}}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Unattended, title and story alternate pass after pass; when a key finally ends the loop the
// closing rise plays once, not once per pass.
TEST_F(TitleTest, AttractLoopAlternatesAndRisesOnce) {
  constexpr std::uint64_t kFirstKey_s = 400;
  for (std::uint64_t second = kFirstKey_s; second < 2 * kFirstKey_s; second += 7)
    machine.PressAt(second * kMicrosecondsPerSecond, "x");
  ShowTitle();
  EXPECT_GE(EventsAt(kWarbleHigh_hz) / 1000, 3) << "title passes";
  EXPECT_EQ(RisesHeard(), 1);
  EXPECT_EQ(world.lastKey, kNeutralKey);
  EXPECT_TRUE(KeyPressed());
}

}  // namespace
}  // namespace zoomling
