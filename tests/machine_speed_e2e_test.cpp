// The machine's speed as a player meets it, on the built game and the headless host: the frame
// lasts its work, the speed-difference tone sounds while the frame draws, and a slow machine shows
// its pictures while they are being drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iomanip>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/match_moments.h"
#include "tests/support/png_read.h"

namespace zoomling::testing {
namespace {

constexpr int kWavHeaderBytes = 44;
constexpr int kSampleRate_hz = 48000;
constexpr int kPointSweepStart_hz = 20;

GameRunResult RunOn(const std::string& machine, const std::string& script,
                    const std::vector<std::string>& arguments = {}, bool record_wav = false) {
  return RunGame({.script = "0 machine " + machine + "\n" + script, .arguments = arguments, .record_wav = record_wav});
}

// A key during the logo skips the title, and the first bout starts after its announcement.
Announcement FirstAnnouncement(const std::string& machine, const std::vector<std::string>& arguments = {}) {
  const GameRunResult probe = RunOn(machine, "1000 key x\n40000 quit\n", arguments);
  const std::optional<Announcement> announcement = NthAnnouncement(probe.trace, 0);
  if (!announcement) ADD_FAILURE() << machine << ": no bout within 40 s";
  return announcement.value_or(Announcement{});
}

// The match with Zoomling pushed up once during the first announcement: the bout's first frame
// reads the key, and from then on the two speeds differ and every frame sounds their difference.
std::string PushedMatch(const Announcement& announcement) {
  return "1000 key x\n" + ScriptLine(announcement.beeps_ms + 100, "key Up");
}

struct Frame {
  double tone_ms = 0;
  double silence_ms = 0;
};

// The frames of a stretch up to its first point, whose sweep starts at 20 Hz: each sounds its tone
// at step 9 and turns the speaker off at its end.
std::vector<Frame> FramesBetween(const TraceEvents& trace, double from_ms, double to_ms) {
  std::vector<Frame> frames;
  bool sounding = false;
  double tone_ms = 0;
  for (const TraceEvent& event : trace) {
    if (event.time_ms() < from_ms) continue;
    if (event.time_ms() > to_ms || event.IsTone(kPointSweepStart_hz)) break;
    if (event.Is("tone") && !sounding) {
      sounding = true;
      tone_ms = event.time_ms();
    }
    if (event.Is("silence") && sounding) {
      frames.push_back({tone_ms, event.time_ms()});
      sounding = false;
    }
  }
  return frames;
}

double MedianFrame_ms(const std::vector<Frame>& frames) {
  std::vector<double> lengths;
  for (std::size_t i = 1; i < frames.size(); ++i) lengths.push_back(frames[i].silence_ms - frames[i - 1].silence_ms);
  if (lengths.empty()) return 0;
  std::nth_element(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2), lengths.end());
  return lengths[lengths.size() / 2];
}

// The loudest sample of the WAV between two moments.
int LoudestSample(const std::string& wav, double from_ms, double to_ms) {
  const auto first = static_cast<std::size_t>(from_ms * kSampleRate_hz / 1000);
  const auto last = static_cast<std::size_t>(to_ms * kSampleRate_hz / 1000);
  int loudest = 0;
  for (std::size_t sample = first; sample < last; ++sample) {
    const std::size_t at = kWavHeaderBytes + 2 * sample;
    if (at + 1 >= wav.size()) break;
    const auto value =
        static_cast<std::int16_t>(static_cast<std::uint8_t>(wav[at]) | static_cast<std::uint8_t>(wav[at + 1]) << 8);
    loudest = std::max(loudest, std::abs(static_cast<int>(value)));
  }
  return loudest;
}

int LitPixels(const RgbImage& image) {
  int lit = 0;
  for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3)
    lit += (image.rgb[i] | image.rgb[i + 1] | image.rgb[i + 2]) != 0;
  return lit;
}

// At the default settings the frame pauses 50 ms, then erases, computes and sounds the speed
// difference, and draws; the tone sounds until the drawing is done.
TEST(MachineSpeed, TheSpeedDifferenceToneSoundsWhileTheFrameDraws) {
  const Announcement announcement = FirstAnnouncement("386");
  const double bout_ms = announcement.end_ms;
  const GameRunResult run = RunOn("386", PushedMatch(announcement) + ScriptLine(bout_ms + 3000, "quit"), {}, true);
  ASSERT_EQ(run.exit_status, 0) << run.stderr_text;
  const std::vector<Frame> frames = FramesBetween(run.trace, bout_ms + 200, bout_ms + 3000);
  ASSERT_GT(frames.size(), 20u);
  for (const Frame& frame : frames) EXPECT_GT(frame.silence_ms, frame.tone_ms) << frame.tone_ms;
  const double frame_ms = MedianFrame_ms(frames);
  EXPECT_GT(frame_ms, 50.0) << "the pause and the frame's work";
  EXPECT_GT(LoudestSample(run.ReadFile("run.wav"), bout_ms + 200, bout_ms + 3000), 1000) << "the match hums";
}

// At delay 0 a frame lasts what its work costs on the machine: a few milliseconds on the 386.
TEST(MachineSpeed, AFrameAtDelayZeroLastsItsWork) {
  const std::vector<std::string> fastest_last = {"286", "386", "486", "pentium"};
  std::vector<double> frame_ms;
  for (const std::string& machine : fastest_last) {
    const Announcement announcement = FirstAnnouncement(machine, {"0", "2"});
    const double bout_ms = announcement.end_ms;
    const GameRunResult run =
        RunOn(machine, PushedMatch(announcement) + ScriptLine(bout_ms + 1500, "quit"), {"0", "2"});
    ASSERT_EQ(run.exit_status, 0) << machine << ": " << run.stderr_text;
    frame_ms.push_back(MedianFrame_ms(FramesBetween(run.trace, bout_ms, bout_ms + 1500)));
  }
  for (std::size_t faster = 1; faster < frame_ms.size(); ++faster) {
    EXPECT_LT(frame_ms[faster], frame_ms[faster - 1]) << fastest_last[faster];
  }
  EXPECT_GT(frame_ms[1], 1.0) << "the 386";
  EXPECT_LT(frame_ms[1], 10.0) << "the 386";
  EXPECT_GT(frame_ms.back(), 0.0) << "the Pentium";
}

// The bout's announcement begins with a fresh screen and the arena, drawn ring by ring; on the 286
// that takes long enough for a shot to find it half drawn.
TEST(MachineSpeed, OnThe286TheArenaIsSeenBeingDrawn) {
  const GameRunResult probe = RunOn("286", "1000 key x\n20000 quit\n");
  const std::optional<TraceEvent> rings = First(probe.trace, [](const TraceEvent& e) { return e.IsTone(350); });
  ASSERT_TRUE(rings);
  double fresh_screen_ms = 0;
  for (const TraceEvent& event : probe.Events("graphics")) {
    if (event.time_us < rings->time_us) fresh_screen_ms = event.time_ms();
  }
  std::string script = "1000 key x\n";
  constexpr int kShots = 9;
  for (int shot = 1; shot <= kShots; ++shot) {
    const double at_ms = fresh_screen_ms + (rings->time_ms() - fresh_screen_ms) * shot / (kShots + 1);
    script += ScriptLine(at_ms, "shot during" + std::to_string(shot) + ".png");
  }
  script += ScriptLine(rings->time_ms() + 0.5, "shot drawn.png") + ScriptLine(rings->time_ms() + 1, "quit");
  const GameRunResult run = RunOn("286", script);
  ASSERT_EQ(run.exit_status, 0) << run.stderr_text;
  const int drawn = LitPixels(ReadPng(run.directory / "drawn.png").value_or(RgbImage{}));
  ASSERT_GT(drawn, 1000);
  int half_drawn = 0;
  for (int shot = 1; shot <= kShots; ++shot) {
    const int lit = LitPixels(ReadPng(run.directory / ("during" + std::to_string(shot) + ".png")).value_or(RgbImage{}));
    if (lit > drawn / 10 && lit < drawn * 9 / 10) ++half_drawn;
  }
  EXPECT_GT(half_drawn, 0);
}

// After the warble the title's name is extruded in sixteen copies and a flickering top face; on
// the 286 every shot a few hundredths apart finds it further on.
TEST(MachineSpeed, OnThe286TheTitlesExtrusionBuildsUpCopyByCopy) {
  const GameRunResult probe = RunOn("286", "60000 quit\n");
  const std::optional<TraceEvent> warble = First(probe.trace, [](const TraceEvent& e) { return e.IsTone(302); });
  ASSERT_TRUE(warble);
  const std::optional<TraceEvent> warble_end =
      FirstAfter(probe.trace, warble->time_us, [](const TraceEvent& e) { return e.Is("silence"); });
  ASSERT_TRUE(warble_end);
  std::string script;
  constexpr int kShots = 8;
  for (int shot = 0; shot < kShots; ++shot) {
    script += ScriptLine(warble_end->time_ms() + 25.0 * (shot + 1), "shot extrusion" + std::to_string(shot) + ".png");
  }
  script += ScriptLine(warble_end->time_ms() + 25.0 * (kShots + 1), "quit");
  const GameRunResult run = RunOn("286", script);
  ASSERT_EQ(run.exit_status, 0) << run.stderr_text;
  std::set<std::string> pictures;
  for (int shot = 0; shot < kShots; ++shot) pictures.insert(run.ReadFile("extrusion" + std::to_string(shot) + ".png"));
  EXPECT_EQ(pictures.size(), static_cast<std::size_t>(kShots)) << "a new picture in every shot";
}

// The orb's steering flashes a white line of 10 pixels from its centre and removes it at once:
// "visible for an instant on a slow computer". In a long steering run on the 286 some shots
// catch one. (Point messages are white too, but far larger.)
TEST(MachineSpeed, OnThe286SomeShotsCatchAPulseLine) {
  const Announcement announcement = FirstAnnouncement("286", {"0", "2"});
  const double bout_ms = announcement.end_ms;
  std::string script = PushedMatch(announcement);
  constexpr int kShots = 150;
  for (int shot = 0; shot < kShots; ++shot) {
    script += ScriptLine(bout_ms + 300 + 7.3 * shot, "shot steering" + std::to_string(shot) + ".png");
  }
  script += ScriptLine(bout_ms + 300 + 7.3 * kShots, "quit");
  const GameRunResult run = RunOn("286", script, {"0", "2"});
  ASSERT_EQ(run.exit_status, 0) << run.stderr_text;
  constexpr int kInsideArena = 20;
  int pulses_seen = 0;
  for (int shot = 0; shot < kShots; ++shot) {
    const std::optional<RgbImage> picture = ReadPng(run.directory / ("steering" + std::to_string(shot) + ".png"));
    ASSERT_TRUE(picture);
    int white = 0, left = picture->width, right = 0, top = picture->height, bottom = 0;
    for (int y = kInsideArena; y < picture->height - kInsideArena; ++y) {
      for (int x = kInsideArena; x < picture->width - kInsideArena; ++x) {
        if (PixelAt(*picture, x, y) != std::array<std::uint8_t, 3>{255, 255, 255}) continue;
        ++white;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    if (white >= 5 && white <= 22 && right - left <= 11 && bottom - top <= 11) ++pulses_seen;
  }
  EXPECT_GT(pulses_seen, 0);
}

}  // namespace
}  // namespace zoomling::testing
