/*
 * Checks the simulated PC's clock, tick counter, random generator, keyboard and speaker against
 * exact times and values. Each test builds its own machine, either a TestMachine or a Pc tied to a
 * host by a PcBinding, and free functions such as Delay, ReadKey and Sound then act on it.
 * Simulated time moves on with the calls themselves or with AdvanceBy, so results do not depend on
 * the real clock. Keys are queued before the call that is to meet them, and what the program did
 * is read back from the machine and its host.
 */
#include <gtest/gtest.h>

#include "shell/platform/clock.h"
#include "shell/platform/keyboard.h"
#include "shell/platform/program_exit.h"
#include "shell/platform/scan_codes.h"
#include "shell/platform/speaker.h"
#include "shell/platform/time_units.h"
#include "tests/support/test_machine.h"

namespace zoomling {
namespace {

using testing::SpeakerEvent;
using testing::TestMachine;

// Delay waits exactly its milliseconds, whatever fractions of a microsecond the calls before it
// left; Delay(0) is a call like any other and takes its time.
TEST(Delay, WaitsExactlyItsMillisecondsAndZeroTakesACallsTime) {
  TestMachine machine(Adapter::kVga, false, Machine::kPentium);
  for (int poll = 0; poll < 3; ++poll) KeyPressed();
  std::uint64_t before_us = machine.pc.now_us;
  Delay(250);
  EXPECT_EQ(machine.pc.now_us - before_us, 250000u);
  before_us = machine.pc.now_us;
  // 65535 ms must come out as 65,535,000 us to the microsecond, so an error that grows with the
  // length of the wait shows here.
  Delay(65535);
  EXPECT_EQ(machine.pc.now_us - before_us, 65535000u);
  before_us = machine.pc.now_us;
  // A single call may cost less than the one microsecond that now_us can show, so a thousand are
  // added up.
  for (int call = 0; call < 1000; ++call) Delay(0);
  EXPECT_GT(machine.pc.now_us, before_us);
}

TEST(Delay, DeliversKeystrokesThatFallDueDuringIt) {
  TestMachine machine(Adapter::kVga, false);
  machine.PressAt(40000, "y");
  Delay(39);
  // The buffer is looked at directly. KeyPressed would itself take time and could carry the clock
  // to the moment the key is due.
  EXPECT_FALSE(machine.pc.keyboard.keystrokes.size());
  Delay(1);
  EXPECT_EQ(machine.pc.keyboard.keystrokes.size(), 1u);
}

TEST(BiosTickCount, CountsTicksSinceMidnightAtTheBiosRate) {
  // The clock is set to start_us after midnight and then moved by elapsed_us; ticks is the count
  // expected at that time of day.
  struct Case {
    std::uint64_t start_us;
    std::uint64_t elapsed_us;
    std::uint32_t ticks;
  };
  // Counts are truncated: ten seconds at 18.2065 ticks a second are 182.065, read as 182. The rows
  // around midnight show that the count follows the time of day and starts again at zero.
  const Case cases[] = {
      {0, 0, 0},
      {0, 54925, 0},  // the first tick comes after 54.925 ms
      {0, 54926, 1},
      {12 * kMicrosecondsPerHour, 0, kTicksPerDay / 2},
      {0, 10 * kMicrosecondsPerSecond, 182},  // 18.2065 a second
      {24 * kMicrosecondsPerHour - 1, 0, kTicksPerDay - 1},
      {24 * kMicrosecondsPerHour - 1, 1, 0},                         // midnight wraps to zero
      {23 * kMicrosecondsPerHour, 2 * kMicrosecondsPerHour, 65543},  // one hour past the next midnight
  };
  for (const Case& c : cases) {
    testing::TestHost host;
    PcSettings settings;
    settings.start_time_of_day_us = c.start_us;
    Pc pc(host, settings);
    // From here the free functions act on pc. Being declared after it, the binding is also
    // destroyed before it.
    const PcBinding binding(pc);
    pc.AdvanceBy(c.elapsed_us);
    EXPECT_EQ(BiosTickCount(), c.ticks) << c.start_us << " + " << c.elapsed_us;
  }
}

TEST(BiosTickCount, NinetyOneTicksTakeFiveSeconds) {
  TestMachine machine(Adapter::kVga, false);
  const std::uint32_t start = BiosTickCount();
  // 91 ticks of about 54.925 ms take 4998.2 ms, so 4998 ms falls just short of the last one and 2
  // ms more pass it. This needs a start on a tick boundary, which noon is: exactly half a day's
  // ticks.
  Delay(4998);
  EXPECT_EQ(BiosTickCount() - start, 90u);
  Delay(2);
  EXPECT_EQ(BiosTickCount() - start, 91u);
}

TEST(TimeOfDay, IsInHundredthsFromTheStartClock) {
  testing::TestHost host;
  PcSettings settings;
  settings.start_time_of_day_us =
      13 * kMicrosecondsPerHour + 14 * kMicrosecondsPerMinute + 15 * kMicrosecondsPerSecond + 160000;
  Pc pc(host, settings);
  const PcBinding binding(pc);
  // 13:14:15.16 is 47655 seconds and 16 hundredths, hence 4765516.
  EXPECT_EQ(TimeOfDayHundredths(), 4765516u);
  // Subtracting now_us lands the clock on an absolute time, 9999 us, whatever has already been
  // used up. That is one microsecond before the next hundredth.
  pc.AdvanceBy(9999 - pc.now_us);
  EXPECT_EQ(TimeOfDayHundredths(), 4765516u) << "read as the call starts";
  pc.AdvanceBy(10000 - pc.now_us);
  EXPECT_EQ(TimeOfDayHundredths(), 4765517u);
}

TEST(Random, FollowsTheClassicGeneratorFromTheTimeOfDay) {
  TestMachine machine(Adapter::kVga, false);  // starts at 12:00:00.00
  Randomize();
  // Noon is 43200 seconds after midnight, or 4320000 hundredths, and that number becomes the seed.
  EXPECT_EQ(machine.pc.random_seed, 4320000u);
  std::uint32_t seed = 4320000u;
  for (std::int32_t range : {10, 1000, 65536, 2147483647, 1}) {
    // The seed wraps modulo 2^32, and the result is the top half of a 64-bit product of seed and
    // range. The seed here is carried from draw to draw, so one wrong step would spoil the draws
    // after it as well.
    seed = seed * 134775813u + 1;
    EXPECT_EQ(Random(range),
              static_cast<std::int32_t>((std::uint64_t{seed} * static_cast<std::uint64_t>(range)) >> 32));
  }
  machine.pc.random_seed = 0;
  EXPECT_EQ(Random(100), 0);  // seed 1: 1 * 100 >> 32
  const std::uint32_t before = machine.pc.random_seed;
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-5), 0);
  EXPECT_EQ(machine.pc.random_seed, before) << "an empty range draws nothing";
}

TEST(Random, StaysInRangeAndCoversIt) {
  TestMachine machine(Adapter::kVga, false);
  std::array<int, 7> counts{};
  for (int i = 0; i < 7000; ++i) {
    const std::int32_t value = Random(7);
    // Both bounds are fatal because the value is used as an index into counts straight after.
    ASSERT_GE(value, 0);
    ASSERT_LT(value, 7);
    ++counts[static_cast<std::size_t>(value)];
  }
  // For even draws the spread of a count is about 29, so 150 either way is some five times that.
  // Randomize is not called, so the sequence does not hang on the time of day.
  for (int count : counts) EXPECT_NEAR(count, 1000, 150);
}

TEST(KeyPressed, SeesTheKeyAtTheFirstPollThatEndsAfterItAndLeavesItWaiting) {
  TestMachine machine(Adapter::kVga, false);
  machine.PressAt(300, "x");
  std::uint64_t before_last_poll_us = 0;
  int polls = 0;
  for (;;) {
    // Kept from before each poll, so that after the loop it holds the start of the poll that saw
    // the key: that poll began before 300 us and ended at or after it.
    before_last_poll_us = machine.pc.now_us;
    ++polls;
    if (KeyPressed()) break;
  }
  EXPECT_GT(polls, 1);
  EXPECT_LT(before_last_poll_us, 300u);
  EXPECT_GE(machine.pc.now_us, 300u);
  // A second poll still sees the key, so polling does not take it; ReadKey does.
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_FALSE(KeyPressed());
}

TEST(ReadKey, GivesAnExtendedKeyAsZeroThenItsScanCodeAndReportsEveryCode) {
  TestMachine machine(Adapter::kVga, false);
  machine.Press("PgDn");
  machine.Press("Esc");
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(KeyPressed()) << "the scan code waits";
  EXPECT_EQ(ReadKey(), scan_code::kPgDn);
  EXPECT_EQ(ReadKey(), 27);
  // Two keys make three codes, since the extended one is reported as its zero and its scan code
  // separately.
  EXPECT_EQ(machine.host.keys_read, (std::vector<std::uint8_t>{0, scan_code::kPgDn, 27}));
}

// The BIOS waits by polling its buffer: the key is read at the end of the first poll that sees it.
TEST(ReadKey, WaitsUntilTheKeyArrives) {
  TestMachine machine(Adapter::kVga, false);
  machine.PressAt(2000000, "q");
  EXPECT_EQ(ReadKey(), 'q');
  EXPECT_GE(machine.pc.now_us, 2000000u);
  // The wait may overshoot the key's arrival by the rest of one poll, which has to stay under 100
  // us.
  EXPECT_LT(machine.pc.now_us, 2000100u);
}

TEST(ReadKey, EndsTheRunWithStatusThreeWhenNoKeyCanEverCome) {
  TestMachine machine(Adapter::kVga, false);
  try {
    // Nothing is queued, so waiting could never end. The run is ended by a thrown ProgramExit, and
    // FAIL is reached only if the call returns.
    ReadKey();
    FAIL() << "ReadKey returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.exit_status, 3);
  }
}

TEST(KeyboardBuffer, HoldsFifteenKeystrokesAndDropsTheRest) {
  TestMachine machine(Adapter::kVga, false);
  const std::string typed = "abcdefghijklmnopq";  // 17
  // All 17 are pressed before anything is read. The oldest 15 stay and "p" and "q" are lost.
  for (char c : typed) machine.Press(std::string(1, c));
  std::string read;
  while (KeyPressed()) read += static_cast<char>(ReadKey());
  EXPECT_EQ(read, "abcdefghijklmno");
}

TEST(Speaker, ReportsOnlyRealChanges) {
  TestMachine machine(Adapter::kVga, false);
  Sound(440);
  Sound(440);
  Delay(5);
  Sound(18);  // too low for the timer: the tone goes on
  Sound(0);
  Sound(19);
  Delay(5);
  NoSound();
  NoSound();
  Sound(1760);
  std::vector<std::uint16_t> changes;
  for (const SpeakerEvent& event : machine.host.speaker_events) changes.push_back(event.frequency_hz);
  // The repeated 440 and the second NoSound leave no event, nor do 18 and 0. The timer divides
  // about 1193182 Hz by a 16-bit number: 18 Hz would need some 66288, over 65535, while 19 Hz
  // needs about 62799 and fits.
  EXPECT_EQ(changes, (std::vector<std::uint16_t>{440, 19, 0, 1760}));
  EXPECT_EQ(machine.pc.speaker_hz, 1760);
}

}  // namespace
}  // namespace zoomling
