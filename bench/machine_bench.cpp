// Each machine's frame, run by the built game on the headless host: at the default settings how
// long a frame's work takes (the frame less its 50 ms pause) and what share of the frame the
// speed-difference tone sounds; at a delay of 0 how long a frame lasts; and how long the 286 takes
// to draw the arena of the first bout's announcement. Prints its figures; fails only when the game
// cannot be run.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/match_moments.h"

namespace {

using zoomling::testing::GameRunResult;
using zoomling::testing::ScriptLine;
using zoomling::testing::TraceEvent;

constexpr double kDefaultDelay_ms = 50;
constexpr double kMeasured_ms = 4000;
constexpr int kPointSweepStart_hz = 20;
constexpr int kAnnouncementRings_hz = 350;

GameRunResult Run(const std::string& machine, const std::string& script, const std::vector<std::string>& arguments) {
  return zoomling::testing::RunGame({.script = "0 machine " + machine + "\n" + script, .arguments = arguments});
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

struct FrameFigures {
  double frame_ms = 0;
  double tone_ms = 0;
  std::size_t frames = 0;
};

// The first bout with Zoomling pushed up once during its announcement: from the first frame on the
// speeds differ, and every frame sounds their difference from its step 9 to its end. Measured up
// to the first point, whose sweep starts at 20 Hz.
std::optional<FrameFigures> MeasureFrames(const std::string& machine, const std::vector<std::string>& arguments) {
  const GameRunResult probe = Run(machine, "1000 key x\n60000 quit\n", arguments);
  const auto announcement = zoomling::testing::NthAnnouncement(probe.trace, 0);
  if (!announcement) {
    std::fprintf(stderr, "machine_bench: %s: no bout within a minute: %s\n", machine.c_str(),
                 probe.stderr_text.c_str());
    return std::nullopt;
  }
  const double from_ms = announcement->end_ms;
  const GameRunResult run = Run(
      machine,
      "1000 key x\n" + ScriptLine(announcement->beeps_ms + 100, "key Up") + ScriptLine(from_ms + kMeasured_ms, "quit"),
      arguments);
  std::vector<double> frame_lengths, tone_lengths;
  bool sounding = false;
  double tone_ms = 0;
  double last_end_ms = -1;
  for (const TraceEvent& event : run.trace) {
    if (event.time_ms() < from_ms) continue;
    if (event.IsTone(kPointSweepStart_hz)) break;
    if (event.Is("tone") && !sounding) {
      sounding = true;
      tone_ms = event.time_ms();
    }
    if (event.Is("silence") && sounding) {
      tone_lengths.push_back(event.time_ms() - tone_ms);
      if (last_end_ms >= 0) frame_lengths.push_back(event.time_ms() - last_end_ms);
      last_end_ms = event.time_ms();
      sounding = false;
    }
  }
  return FrameFigures{Median(frame_lengths), Median(tone_lengths), frame_lengths.size()};
}

// The announcement's fresh screen (its mode set) to its rings' first tone: the screen cleared and
// the arena drawn.
std::optional<double> ArenaDrawing_ms(const std::string& machine) {
  const GameRunResult run = Run(machine, "1000 key x\n20000 quit\n", {});
  const auto rings =
      zoomling::testing::First(run.trace, [](const TraceEvent& e) { return e.IsTone(kAnnouncementRings_hz); });
  if (!rings) {
    std::fprintf(stderr, "machine_bench: %s: no announcement within 20 s: %s\n", machine.c_str(),
                 run.stderr_text.c_str());
    return std::nullopt;
  }
  double fresh_screen_ms = 0;
  for (const TraceEvent& event : run.Events("graphics")) {
    if (event.time_us < rings->time_us) fresh_screen_ms = event.time_ms();
  }
  return rings->time_ms() - fresh_screen_ms;
}

}  // namespace

int main() try {
  std::printf("%-8s  %-40s  %s\n", "machine", "default settings (50 ms pause)", "zoomer 0 2");
  for (const char* machine : {"286", "386", "486", "pentium"}) {
    const std::optional<FrameFigures> paced = MeasureFrames(machine, {});
    const std::optional<FrameFigures> unpaced = MeasureFrames(machine, {"0", "2"});
    if (!paced || !unpaced) return 1;
    std::printf("%-8s  work %6.2f ms, tone %5.2f ms = %4.1f %%    frame %6.3f ms (%zu frames measured)\n", machine,
                paced->frame_ms - kDefaultDelay_ms, paced->tone_ms, 100 * paced->tone_ms / paced->frame_ms,
                unpaced->frame_ms, unpaced->frames);
  }
  const std::optional<double> arena_ms = ArenaDrawing_ms("286");
  if (!arena_ms) return 1;
  std::printf("286: the announcement's screen cleared and its arena drawn in %.1f ms\n", *arena_ms);
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "machine_bench: %s\n", error.what());
  return 1;
}
