// A match played on the built game, headless: the keypad steers Zoomling, Ins sweeps its tone,
// F8 hands the steering to the computer, and the bodies ring as they bounce.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/png_read.h"

namespace zoomling::testing {
namespace {

GameRunResult RunScript(const std::string& script) {
  GameRunOptions options;
  options.script = script;
  return RunGame(options);
}

// The first bout's announcement starts with its rings' tone of 350 Hz and is over by 4.5 s later.
// A key during the logo skips the title; the run is the same up to any later keystroke.
double MatchStart_ms() {
  GameRunResult probe = RunScript("1000 key x\n12000 quit\n");
  const std::optional<TraceEvent> rings = First(probe.trace, [](const TraceEvent& e) { return e.IsTone(350); });
  if (!rings) ADD_FAILURE() << "no announcement within 12 s";
  return rings ? rings->time_ms() + 4500 : 0;
}

// The middle of a frame's pause: a frame whose speeds differ ends its drawing with the speaker
// off, and pauses 50 ms before it erases again. A shot there shows both figures whole, also in a
// run whose drawing took a few microseconds more or less.
double InAPause_ms(const GameRunResult& run, double after_ms) {
  const std::optional<TraceEvent> frame_end =
      First(run.trace, [&](const TraceEvent& e) { return e.time_ms() > after_ms && e.Is("silence"); });
  if (!frame_end) ADD_FAILURE() << "no frame ends after " << after_ms << " ms";
  return frame_end ? frame_end->time_ms() + 25 : after_ms;
}

// F1 first switches the orb's magnets off, so the orb falls alike in every run and only the
// player's figure differs between them.
std::string Script(double start_ms, const std::vector<std::string>& timed_keys, const std::vector<double>& shots_ms,
                   double end_ms) {
  std::ostringstream script;
  script << std::fixed << std::setprecision(3) << "1000 key x\n" << start_ms << " key F1\n";
  for (std::size_t i = 0; i < timed_keys.size(); ++i) {
    script << start_ms + 200 + 100.0 * static_cast<double>(i) << " key " << timed_keys[i] << "\n";
  }
  for (std::size_t shot = 0; shot < shots_ms.size(); ++shot)
    script << shots_ms[shot] << " shot shot" << shot << ".png\n";
  script << end_ms << " quit\n";
  return script.str();
}

class MatchPlay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { start_ms_ = MatchStart_ms(); }
  static double start_ms_;
};

double MatchPlay::start_ms_ = 0;

TEST_F(MatchPlay, TheKeypadThrustersSteerZoomling) {
  const std::vector<std::string> keys = {"Right", "Right", "Right"};
  const GameRunResult probe = RunScript(Script(start_ms_, keys, {}, start_ms_ + 2500));
  std::vector<double> shots_ms;
  for (int shot = 0; shot < 3; ++shot) shots_ms.push_back(InAPause_ms(probe, start_ms_ + 800 + 500.0 * shot));
  const GameRunResult still = RunScript(Script(start_ms_, {}, shots_ms, shots_ms.back() + 100));
  const GameRunResult pushed = RunScript(Script(start_ms_, keys, shots_ms, shots_ms.back() + 100));
  ASSERT_EQ(still.exit_status, 0) << still.stderr_text;
  ASSERT_EQ(pushed.exit_status, 0) << pushed.stderr_text;

  double last_lead = 0;
  for (int shot = 0; shot < 3; ++shot) {
    SCOPED_TRACE("shot " + std::to_string(shot));
    const std::string name = "shot" + std::to_string(shot) + ".png";
    const std::optional<RgbImage> at_rest = ReadPng(still.directory / name);
    const std::optional<RgbImage> moving = ReadPng(pushed.directory / name);
    ASSERT_TRUE(at_rest && moving);
    const Centre falling = DifferingFigure(*at_rest, *moving);
    const Centre thrust = DifferingFigure(*moving, *at_rest);
    ASSERT_GT(falling.pixels, 20);
    ASSERT_GT(thrust.pixels, 20);
    // Right pushes it rightwards, further in every shot; it falls as the other does.
    const double lead = thrust.x - falling.x;
    EXPECT_GT(lead, last_lead + 10);
    EXPECT_NEAR(thrust.y, falling.y, 8);
    last_lead = lead;
  }
}

// The stop cross sweeps 1600 ... 1700 Hz in 20 ms steps, and the next frame's erase sweeps again.
TEST_F(MatchPlay, InsSweepsItsTone) {
  const GameRunResult run = RunScript(Script(start_ms_, {"Ins"}, {}, start_ms_ + 8000));
  ASSERT_EQ(run.exit_status, 0) << run.stderr_text;
  const TraceEvents tones = run.Events("tone");
  int sweeps = 0;
  for (auto first = tones.begin(); first != tones.end(); ++first) {
    if (!first->IsTone(1600) || tones.end() - first < 101) continue;
    bool whole = true;
    for (int step = 1; step <= 100 && whole; ++step) {
      whole =
          first[step].IsTone(1600 + step) && std::abs(first[step].time_ms() - first[step - 1].time_ms() - 20) < 0.01;
    }
    if (whole) ++sweeps;
  }
  EXPECT_EQ(sweeps, 2);
}

// Bodies that fall to the floor ring as they bounce: 1760 Hz for Zoomling, 880 Hz for the orb.
TEST_F(MatchPlay, BouncesRingInTheTrace) {
  const GameRunResult run = RunScript(Script(start_ms_, {}, {}, start_ms_ + 12000));
  ASSERT_EQ(run.exit_status, 0) << run.stderr_text;
  int player_bounces = 0;
  int orb_bounces = 0;
  for (const TraceEvent& tone : run.Events("tone")) {
    if (tone.time_ms() < start_ms_) continue;
    if (tone.IsTone(1760)) ++player_bounces;
    if (tone.IsTone(880)) ++orb_bounces;
  }
  EXPECT_GT(player_bounces, 0);
  EXPECT_GT(orb_bounces, 0);
}

std::optional<double> FirstBounce_ms(const GameRunResult& run, double after_ms) {
  const std::optional<TraceEvent> bounce = First(
      run.trace, [&](const TraceEvent& e) { return e.time_ms() > after_ms && (e.IsTone(1760) || e.IsTone(880)); });
  if (!bounce) return std::nullopt;
  return bounce->time_ms();
}

// In demo mode the computer steers Zoomling once the speeds differ, from the first bounce on:
// shortly after it, without a thruster key, Zoomling is elsewhere than a player left alone.
TEST_F(MatchPlay, F8LetsTheComputerSteer) {
  const GameRunResult probe = RunScript(Script(start_ms_, {}, {}, start_ms_ + 12000));
  const std::optional<double> bounce_ms = FirstBounce_ms(probe, start_ms_);
  ASSERT_TRUE(bounce_ms) << "no bounce within 12 s of the match";
  const GameRunResult demo_probe = RunScript(Script(start_ms_, {"F8"}, {}, *bounce_ms + 2000));
  const std::vector<double> shots_ms = {InAPause_ms(demo_probe, *bounce_ms + 750)};
  const GameRunResult alone = RunScript(Script(start_ms_, {}, shots_ms, shots_ms[0] + 100));
  const GameRunResult demo = RunScript(Script(start_ms_, {"F8"}, shots_ms, shots_ms[0] + 100));
  ASSERT_EQ(alone.exit_status, 0) << alone.stderr_text;
  ASSERT_EQ(demo.exit_status, 0) << demo.stderr_text;
  const std::optional<RgbImage> left_alone = ReadPng(alone.directory / "shot0.png");
  const std::optional<RgbImage> steered = ReadPng(demo.directory / "shot0.png");
  ASSERT_TRUE(left_alone && steered);
  const Centre by_gravity = DifferingFigure(*left_alone, *steered);
  const Centre by_computer = DifferingFigure(*steered, *left_alone);
  ASSERT_GT(by_gravity.pixels, 20);
  ASSERT_GT(by_computer.pixels, 20);
  EXPECT_GT(std::hypot(by_computer.x - by_gravity.x, by_computer.y - by_gravity.y), 10);
}

}  // namespace
}  // namespace zoomling::testing
