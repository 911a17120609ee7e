/*
 * Checks the alert and the key prompt on an emulated PC: what lands in its text cells, what its
 * speaker plays and which key code comes back. The calls take no machine argument, so a machine
 * has to be set up before them. The tick test builds its own, to choose the time of day its clock
 * starts at.
 */
#include "shell/state/messages.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/platform/clock.h"
#include "shell/platform/console.h"
#include "shell/platform/keyboard.h"
#include "shell/platform/pc.h"
#include "tests/support/test_machine.h"

namespace zoomling {
namespace {

using testing::TestMachine;

// Row and column count from 1, the cells from 0: row 23, column 19 is cell 22 * kTextColumns + 18.
std::string RowText(const Pc& pc, int row, int column, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    text +=
        static_cast<char>(pc.text.cells[static_cast<std::size_t>((row - 1) * kTextColumns + column - 1) + i].character);
  }
  return text;
}

TEST(ShowAlert, CentresYellowOnRedOnRow23AndBeepsUpwards) {
  TestMachine machine(Adapter::kVga, false);
  const std::string text = "System error: FILE_ID.DIZ bad or missing!";
  ShowAlert(text);
  EXPECT_EQ(RowText(machine.pc, 23, 19, text.size()), text);
  EXPECT_EQ(machine.pc.text.cells[22 * kTextColumns + 18].attribute, 4 << 4 | 14);
  EXPECT_EQ(machine.pc.text.attribute, 4 << 4 | 14);  // left in force for what follows

  const auto& events = machine.host.speaker_events;
  ASSERT_EQ(events.size(), 222u);  // 220 .. 440 Hz, then silence
  EXPECT_EQ(events.front().frequency_hz, 220);
  EXPECT_EQ(events[220].frequency_hz, 440);
  // 5 ms a step, and the few microseconds the speaker's ports take.
  EXPECT_GE(events[1].time_us - events[0].time_us, 5000u);
  EXPECT_LT(events[1].time_us - events[0].time_us, 5100u);
  EXPECT_EQ(events.back().frequency_hz, 0);
  EXPECT_EQ(machine.pc.now_us - events.back().time_us, 500000u);
}

TEST(AskKey, WritesThePromptOnRow22AndReturnsTheLastCodeWaiting) {
  struct Case {
    std::vector<std::string> keys;
    std::uint8_t returned;
  };
  // An extended key returns its scan code, so PgDn gives 81, the same value as a capital Q. With a
  // and b waiting, a is dropped.
  const Case cases[] = {
      {{"PgDn"}, 81}, {{"PgUp"}, 73}, {{"Esc"}, 27}, {{"y"}, 'y'}, {{"a", "b"}, 'b'},
  };
  for (const Case& c : cases) {
    TestMachine machine(Adapter::kVga, false);
    for (const std::string& key : c.keys) machine.Press(key);
    EXPECT_EQ(AskKey("Rebuild?"), c.returned) << c.keys.front();
    EXPECT_FALSE(KeyPressed());
    EXPECT_EQ(RowText(machine.pc, 22, 36, 8), "Rebuild?");
  }
}

TEST(ReadTicks, DifferencesCountTicksAcrossTheLowWordsWrapAndMidnight) {
  const std::uint64_t seconds_per_tick_us = 86'400'000'000ull / kTicksPerDay;
  // 91 ticks from 65536 - 40 carry out of the low word; from kTicksPerDay - 40 they end 51 ticks
  // past midnight, where the count has started again from 0.
  for (std::uint32_t start_tick : {1000u, 65536u - 40u, kTicksPerDay - 40u, kTicksPerDay - 1u}) {
    testing::TestHost host;
    // Starting half a tick in keeps the truncated divisions from landing in a neighbouring tick.
    Pc pc(host,
          PcSettings{.start_time_of_day_us = start_tick * 86'400'000'000ull / kTicksPerDay + seconds_per_tick_us / 2});
    PcBinding binding(pc);
    const std::uint32_t before = ReadTicks();
    EXPECT_EQ(before, start_tick);
    pc.AdvanceBy(91 * 86'400'000'000ull / kTicksPerDay);
    EXPECT_EQ(TicksBetween(before, ReadTicks()), 91u) << start_tick;
  }
}

}  // namespace
}  // namespace zoomling
