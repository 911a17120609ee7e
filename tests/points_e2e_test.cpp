// Points and the end of a match as a player meets them, on the built game and the headless host.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "shell/platform/screen_image.h"
#include "shell/state/world_state.h"
#include "sim/verdict_screen.h"
#include "tests/support/game_run.h"
#include "tests/support/match_moments.h"
#include "tests/support/png_read.h"
#include "tests/support/test_machine.h"

namespace zoomling::testing {
namespace {

constexpr double kFrameDelay_ms = 50;

GameRunResult RunScript(const std::string& script) {
  GameRunOptions options;
  options.script = script;
  return RunGame(options);
}

std::string KeysAt(double time_ms, const std::string& keys) { return ScriptLine(time_ms, "key " + keys); }

// A key during the logo skips the title; the run is the same up to any later keystroke.
Announcement NthAnnouncementOf(const std::string& script, int n, double quit_ms) {
  std::ostringstream ending;
  ending << quit_ms << " quit\n";
  const GameRunResult probe = RunScript(script + ending.str());
  const std::optional<Announcement> announcement = NthAnnouncement(probe.trace, n);
  if (!announcement) ADD_FAILURE() << "no announcement " << n << " before " << quit_ms << " ms";
  return announcement.value_or(Announcement{});
}

// The frame ends that follow a moment: a frame whose speeds differ turns the speaker off at its
// end, and a key arriving 25 ms later is read by the next frame, after its pause.
std::vector<double> FrameEndsAfter(const std::string& script, double after_ms) {
  std::ostringstream ending;
  ending << after_ms + 5000 << " quit\n";
  const GameRunResult probe = RunScript(script + ending.str());
  std::vector<double> ends;
  for (const TraceEvent& silence : probe.Events("silence")) {
    if (silence.time_ms() > after_ms) ends.push_back(silence.time_ms());
  }
  return ends;
}

// Runs of tones rising 20, 30, ... 1000 Hz: the point tone's sweep (10 Hz is below the speaker).
int SweepsIn(const TraceEvents& tones) {
  int sweeps = 0;
  int next_hz = 20;
  for (const TraceEvent& tone : tones) {
    const int hz = tone.Number();
    next_hz = hz == next_hz ? next_hz + 10 : (hz == 20 ? 30 : 20);
    if (next_hz > 1000) {
      ++sweeps;
      next_hz = 20;
    }
  }
  return sweeps;
}

std::vector<std::string> ScreenRows(const std::string& dump) {
  std::vector<std::string> rows;
  std::istringstream lines(dump);
  for (std::string row; std::getline(lines, row);) rows.push_back(row);
  return rows;
}

// The verdict screen as the game draws it, composed in this process on a machine of its own.
RgbImage VerdictScreenOf(char verdict_letter) {
  TestMachine machine;
  ResetWorldState();
  world.graphMode = machine.pc.video.mode.mode;
  ShowPrevailer(verdict_letter);
  return ComposeScreen(machine.pc, machine.pc.now_us);
}

// After a point found in the key handling the frame's motion steps start both bodies from rest,
// so a forced collision in the next bout's first frame always ties.
TEST(PointsEndToEnd, F5WhileBothBodiesFallFromRestIsATie) {
  const double start_ms = NthAnnouncementOf("1000 key x\n", 0, 20000).end_ms;
  const double f5_ms = start_ms + kFrameDelay_ms * 1.5;  // read in the second frame, after one fall
  const std::string keys = "1000 key x\n" + KeysAt(f5_ms, "F5");
  const double esc_ms = NthAnnouncementOf(keys, 1, f5_ms + 20000).end_ms + 1000;
  std::ostringstream script;
  script << keys << esc_ms << " key Esc\n"
         << esc_ms + 9000 << " screen result.txt\n"
         << esc_ms + 10000 << " key Enter\n";
  GameRunResult run = RunScript(script.str());
  ASSERT_EQ(run.exit_status, 0) << run.stderr_text;
  const std::vector<std::string> rows = ScreenRows(run.ReadFile("result.txt"));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].substr(0, rows[0].find_last_not_of(' ') + 1), "It's a tie!  Both m/s\u00B2 = 1.1!");
  EXPECT_EQ(SweepsIn(run.Events("tone")), 1);
}

enum class Channel { kRed, kGreen, kBlue };

// How a side wins every point. A thruster pressed during an announcement is read by the bout's
// first frame, or, after a point found in the key handling, at once, in the rest of the frame that
// found it; that frame's motion makes the player the faster. The orb, steering away from a faster
// player, is the faster a frame later. F5 then comes in the pause after the frame end that leaves
// the chosen side the faster, and the next frame reads it. F5 waiting from the announcement ties,
// both bodies having last moved alike.
struct MatchCase {
  const char* name;
  std::string thruster;         // fired during each announcement; empty for none
  bool f5_during_announcement;  // else F5 comes after this many frame ends of the bout
  std::size_t frame_ends_before_f5;
  std::string result_line;
  char verdict_letter;
  Channel verdict_channel;
  int first_tune_hz;
  int second_tune_hz;
};

// Every pixel of the trail's screen shows the verdict's ramp: its own component leads and the
// other two are equal, from pure shades of it in the lower half to whitened ones above.
void ExpectVerdictRamp(const RgbImage& image, Channel channel, const char* name) {
  ASSERT_GT(image.width, 0) << name;
  const auto own = static_cast<std::size_t>(channel);
  const std::size_t other = (own + 1) % 3;
  const std::size_t third = (own + 2) % 3;
  bool pure_shade = false;
  bool whitened_shade = false;
  for (std::size_t i = 0; i < image.rgb.size(); i += 3) {
    const int lead = image.rgb[i + own];
    const int a = image.rgb[i + other];
    const int b = image.rgb[i + third];
    ASSERT_EQ(a, b) << name << " pixel " << i / 3;
    ASSERT_GE(lead, a) << name << " pixel " << i / 3;
    if (lead > 0 && lead < 255 && a == 0) pure_shade = true;
    if (lead == 255 && a > 0 && a < 255) whitened_shade = true;
  }
  EXPECT_TRUE(pure_shade) << name;
  EXPECT_TRUE(whitened_shade) << name;
}

// Ten points to the same side, or ten ties: the verdict ramp under the bouncing text, the verdict
// screen, then the result line and its tune.
TEST(PointsEndToEnd, TenPointsEndTheMatchWithTheirOwnVerdict) {
  const MatchCase cases[] = {
      {"player", "Up", false, 1, "You win!  Your m/s\u00B2 = 2.0!  Orb's m/s\u00B2 = 1.0!", 'Y', Channel::kRed, 53392,
       54393},  // 500², 501² mod 65536: the rising tune
      {"orb", "Up", false, 2, "Orb wins!  Its m/s\u00B2 = 2.0!  Your m/s\u00B2 = 1.0!", 'O', Channel::kBlue, 16960,
       14961},  // 1000², 999² mod 65536: the falling tune
      {"tie", "", true, 0, "It's a tie!  Both m/s\u00B2 = 2.0!", 'T', Channel::kGreen, 53392, 54393},
  };
  for (const MatchCase& c : cases) {
    std::string script = "1000 key x\n";
    double quit_ms = 20000;
    for (int point = 0; point < 10; ++point) {
      const Announcement announcement = NthAnnouncementOf(script, point, quit_ms);
      const double during_ms = announcement.beeps_ms + 100;
      if (!c.thruster.empty()) script += KeysAt(during_ms, c.thruster);
      if (c.f5_during_announcement) {
        script += KeysAt(during_ms, "F5");
      } else {
        const std::vector<double> frame_ends = FrameEndsAfter(script, announcement.end_ms - kFrameDelay_ms);
        ASSERT_GE(frame_ends.size(), c.frame_ends_before_f5) << c.name << " point " << point;
        script += KeysAt(frame_ends[c.frame_ends_before_f5 - 1] + kFrameDelay_ms / 2, "F5");
      }
      quit_ms = announcement.end_ms + 20000;
    }
    // The match end follows the last point's sweep, which ends with its 1000 Hz step.
    std::ostringstream ending;
    ending << quit_ms << " quit\n";
    const GameRunResult probe = RunScript(script + ending.str());
    double match_end_ms = 0;
    for (const TraceEvent& tone : probe.Events("tone")) {
      if (tone.IsTone(1000)) match_end_ms = tone.time_ms();
    }
    std::ostringstream tail;
    tail << match_end_ms + 3000 << " shot trail.png\n"
         << match_end_ms + 5000 << " key x\n"
         << match_end_ms + 7500 << " shot verdict.png\n"
         << match_end_ms + 25000 << " screen result.txt\n"
         << match_end_ms + 26000 << " key Enter\n";
    GameRunResult run = RunScript(script + tail.str());
    ASSERT_EQ(run.exit_status, 0) << c.name << " in " << run.directory << ": " << run.stderr_text;
    EXPECT_EQ(SweepsIn(run.Events("tone")), 10) << c.name;

    ExpectVerdictRamp(ReadPng(run.directory / "trail.png").value_or(RgbImage{}), c.verdict_channel, c.name);
    const RgbImage verdict = ReadPng(run.directory / "verdict.png").value_or(RgbImage{});
    const RgbImage expected = VerdictScreenOf(c.verdict_letter);
    EXPECT_EQ(verdict.width, expected.width) << c.name;
    EXPECT_TRUE(verdict.rgb == expected.rgb) << c.name << ": not the verdict screen " << c.verdict_letter;

    const std::vector<std::string> rows = ScreenRows(run.ReadFile("result.txt"));
    ASSERT_FALSE(rows.empty()) << c.name;
    EXPECT_EQ(rows[0].substr(0, rows[0].find_last_not_of(' ') + 1), c.result_line) << c.name;
    const auto text_mode =
        std::find_if(run.trace.begin(), run.trace.end(), [](const TraceEvent& e) { return e.Is("text"); });
    ASSERT_NE(text_mode, run.trace.end()) << c.name;
    const TraceEvents tune = EventsNamed(TraceEvents(text_mode, run.trace.end()), "tone");
    ASSERT_GE(tune.size(), 2u) << c.name;
    EXPECT_EQ(tune[0].Number(), c.first_tune_hz) << c.name;
    EXPECT_EQ(tune[1].Number(), c.second_tune_hz) << c.name;
  }
}

}  // namespace
}  // namespace zoomling::testing
