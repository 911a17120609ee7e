#include "sim/bout_announcement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "render/arena.h"
#include "shell/platform/keyboard.h"
#include "shell/platform/speaker.h"
#include "shell/state/world_state.h"
#include "tests/support/test_machine.h"

namespace zoomling {
namespace {

class AnnounceBoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorldState();
    world.graphMode = machine.pc.video.mode.mode;
    world.diagonalFactor = std::sqrt(0.5);
    world.playerX = 150.0;
    world.playerY = 300.5;
    world.orbX = 320.25;
    world.orbY = 140.0;
    world.orbVX = 1.5;
  }

  testing::TestMachine machine;
};

// 24 ring steps of 10 ms, 1000 ms, 24 wiping steps of 10 ms and five beeps of 500 ms: 3.98 s of
// pauses, and the drawing on top, longer the slower the machine. The rings are circles, whose
// pixels read video memory: the Pentium's PCI card reads more slowly than the 486's local bus.
TEST_F(AnnounceBoutTest, TakesFourSecondsOfPausesAndItsDrawingsTime) {
  std::vector<std::uint64_t> elapsed_us;
  for (const Machine speed : {Machine::k286, Machine::k386, Machine::k486, Machine::kPentium}) {
    testing::TestMachine on(Adapter::kVga, true, speed);
    SetUp();
    const std::uint64_t start_us = on.pc.now_us;
    AnnounceBout();
    elapsed_us.push_back(on.pc.now_us - start_us);
  }
  for (std::size_t faster = 1; faster < 3; ++faster) {
    EXPECT_LT(elapsed_us[faster], elapsed_us[faster - 1]) << faster;
  }
  EXPECT_LT(elapsed_us[3], elapsed_us[1]) << "the Pentium, beside the 386";
  EXPECT_GE(elapsed_us.back(), 3980000u);
}

// Rings out and wiped, each with a tone rising from 350 to 1500 Hz held through the pause, then five
// beeps of 220 Hz; the sound setting does not matter and the speaker is silent on return.
TEST_F(AnnounceBoutTest, PlaysTheRingTonesTwiceAndFiveBeepsWhateverTheSoundSetting) {
  for (bool sound_on : {true, false}) {
    world.soundOn = sound_on;
    NoSound();
    const std::size_t first = machine.host.speaker_events.size();
    const std::uint64_t start_us = machine.pc.now_us;
    AnnounceBout();
    std::vector<testing::SpeakerEvent> expected;
    std::uint64_t at_us = start_us;
    for (int pass = 0; pass < 2; ++pass) {
      for (int radius = 7; radius <= 30; ++radius) {
        expected.push_back({at_us, static_cast<std::uint16_t>(50 * radius)});
        at_us += 10000;
      }
      if (pass == 0) at_us += 1000000;
    }
    for (int beep = 0; beep < 5; ++beep) {
      expected.push_back({at_us, 220});
      expected.push_back({at_us + 250000, 0});
      at_us += 500000;
    }
    const std::vector<testing::SpeakerEvent> heard(
        machine.host.speaker_events.begin() + static_cast<std::ptrdiff_t>(first), machine.host.speaker_events.end());
    ASSERT_EQ(heard.size(), expected.size()) << "sound " << sound_on;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(heard[i].frequency_hz, expected[i].frequency_hz) << i;
      if (i == 0) continue;
      // Each pause is exact; the drawing (a ring, or the labels before the first beep) and the
      // keyboard polls add time of their own.
      const std::uint64_t pause_us = expected[i].time_us - expected[i - 1].time_us;
      const std::uint64_t heard_us = heard[i].time_us - heard[i - 1].time_us;
      EXPECT_GE(heard_us, pause_us) << i;
      EXPECT_LT(heard_us, pause_us + 20000) << i;
    }
    EXPECT_EQ(machine.pc.speaker_hz, 0);
  }
}

TEST_F(AnnounceBoutTest, DropsKeysWaitingBeforeAndKeepsKeysPressedDuring) {
  machine.Press("q");
  machine.Press("Up");
  machine.PressAt(machine.pc.now_us + 2000000, "z");
  AnnounceBout();
  EXPECT_EQ(world.lastKey, kNeutralKey);
  ASSERT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'z');
  EXPECT_FALSE(KeyPressed());
}

// On return nothing of the announcement is left: the screen is a freshly reset arena, and the
// bodies have not moved.
TEST_F(AnnounceBoutTest, LeavesAFreshArenaAndTheBodiesWhereTheyStood) {
  world.lastKey = 0;
  AnnounceBout();
  const std::vector<std::uint8_t> pixels = machine.pc.video.pixels;
  const auto palette_map = machine.pc.video.palette_map;
  const auto color_registers = machine.pc.video.color_registers;
  ResetScreen();
  EXPECT_EQ(pixels, machine.pc.video.pixels);
  EXPECT_EQ(palette_map, machine.pc.video.palette_map);
  EXPECT_EQ(color_registers, machine.pc.video.color_registers);
  EXPECT_EQ(world.playerX, 150.0);
  EXPECT_EQ(world.playerY, 300.5);
  EXPECT_EQ(world.orbX, 320.25);
  EXPECT_EQ(world.orbY, 140.0);
  EXPECT_EQ(world.orbVX, 1.5);
  EXPECT_EQ(world.lastKey, kNeutralKey);
}

}  // namespace
}  // namespace zoomling
