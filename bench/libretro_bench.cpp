// The libretro core's save states for sessions of 1, 10 and 60 minutes: how long a save and a
// load take, and how many frames a second rewinding gives (the frontend loads the previous
// frame's state, then runs one frame). A session idles on the title and then plays a match,
// a thruster every quarter second: a match lasts some four minutes, so the longer sessions
// begin with the title and the story, and are three minutes into their match at the end.
// Prints its figures, each load beside the anchor of the same session replayed by the headless
// host from its script (a process of its own, start-up included) and beside the frame period of
// 60 Hz; fails only when the core cannot be run.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "hosts/input/key_names.h"
#include "hosts/libretro/session_recording.h"
#include "shell/platform/time_units.h"
#include "tests/support/game_run.h"
#include "tests/support/libretro_frontend.h"
#include "tests/support/scratch_directory.h"

namespace {

using Clock = std::chrono::steady_clock;
using zoomling::Keystroke;
using zoomling::kMicrosecondsPerMillisecond;
using zoomling::kMicrosecondsPerMinute;
using zoomling::kMicrosecondsPerSecond;

constexpr int kDisplayRate_hz = 60;
constexpr std::uint64_t kMatchPlayed_us = 3 * kMicrosecondsPerMinute;
constexpr std::uint64_t kThrusterEvery_us = 250 * kMicrosecondsPerMillisecond;
constexpr std::array<std::uint8_t, 8> kThrusterScanCodes = {72, 73, 77, 81, 80, 79, 75, 71};
constexpr int kTimedLoads = 5;
constexpr int kTimedSaves = 200;
constexpr int kRewoundFrames = 60;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// The session's recording at its end, as the core would have saved it.
zoomling::SessionRecording Session(std::uint64_t length_us) {
  zoomling::SessionRecording recording;
  recording.start.start_time_of_day_us = zoomling::kDefaultStartTimeOfDay_us;
  recording.start.arguments = {"50", "2"};
  const std::uint64_t match_from_us =
      length_us > kMatchPlayed_us ? length_us - kMatchPlayed_us : kMicrosecondsPerSecond;
  recording.keystrokes.push_back({match_from_us, Keystroke{.code = 'x'}});
  std::size_t thruster = 0;
  for (std::uint64_t time_us = match_from_us + 8 * kMicrosecondsPerSecond; time_us < length_us;
       time_us += kThrusterEvery_us) {
    recording.keystrokes.push_back(
        {time_us,
         Keystroke{.code = kThrusterScanCodes[(thruster++ * 3) % kThrusterScanCodes.size()], .extended = true}});
  }
  recording.frames = length_us * kDisplayRate_hz / kMicrosecondsPerSecond;
  return recording;
}

// The same session as a script, replayed by the headless host to the session's end.
double HeadlessReplay_s(const zoomling::SessionRecording& recording, std::uint64_t length_us) {
  std::string script = "0 clock 12:00:00.00\n";
  for (const zoomling::RecordedKeystroke& recorded : recording.keystrokes) {
    script += zoomling::testing::ScriptLine(static_cast<double>(recorded.time_us) / kMicrosecondsPerMillisecond,
                                            "key " + zoomling::NameOfKeystroke(recorded.keystroke));
  }
  script += zoomling::testing::ScriptLine(static_cast<double>(length_us) / kMicrosecondsPerMillisecond, "quit");
  const zoomling::testing::GameRunResult run =
      zoomling::testing::RunGame({.script = script, .arguments = recording.start.arguments, .record_trace = false});
  if (run.exit_status != 0)
    throw std::runtime_error("the headless replay ended with " + std::to_string(run.exit_status));
  return run.wall_s;
}

void Measure(int minutes) {
  const zoomling::testing::ScratchDirectory saves;
  zoomling::testing::LibretroFrontend frontend(zoomling::testing::BuiltCore(), saves.path());
  const std::uint64_t length_us = static_cast<std::uint64_t>(minutes) * kMicrosecondsPerMinute;
  const zoomling::SessionRecording session = Session(length_us);
  std::vector<std::uint8_t> state(frontend.state_size());
  if (!zoomling::EncodeSessionState(session, state)) {
    throw std::runtime_error("the session does not fit a state");
  }

  std::vector<double> loads_s;
  for (int load = 0; load < kTimedLoads; ++load) {
    const Clock::time_point start = Clock::now();
    if (!frontend.Load(state)) throw std::runtime_error("the core refused the state");
    loads_s.push_back(Seconds(Clock::now() - start));
  }
  std::sort(loads_s.begin(), loads_s.end());
  const double load_s = loads_s[loads_s.size() / 2];
  const double anchor_s = HeadlessReplay_s(session, length_us);

  const Clock::time_point saves_start = Clock::now();
  for (int save = 0; save < kTimedSaves; ++save) {
    if (frontend.Save().empty()) throw std::runtime_error("the core refused to save");
  }
  const double save_s = Seconds(Clock::now() - saves_start) / kTimedSaves;

  // A second of play saved frame by frame, then rewound frame by frame.
  std::vector<std::vector<std::uint8_t>> history;
  for (int frame = 0; frame < kRewoundFrames; ++frame) {
    frontend.RunFrames(1);
    history.push_back(frontend.Save());
  }
  const Clock::time_point rewind_start = Clock::now();
  for (auto state_back = history.rbegin(); state_back != history.rend(); ++state_back) {
    if (!frontend.Load(*state_back)) throw std::runtime_error("the core refused a rewound state");
    frontend.RunFrames(1);
  }
  const double rewind_fps = kRewoundFrames / Seconds(Clock::now() - rewind_start);

  const std::size_t state_bytes = static_cast<std::size_t>(
      std::find_if(state.rbegin(), state.rend(), [](std::uint8_t byte) { return byte != 0; }).base() - state.begin());
  std::printf(
      "%2d min: %4zu keystrokes in %5zu of %zu bytes   save %6.3f ms   load %7.2f ms (headless replay %7.2f ms:"
      " %4.2f of it; %4.2f frames of 60 Hz)   rewind %6.1f frames/s\n",
      minutes, session.keystrokes.size(), state_bytes, state.size(), save_s * 1000, load_s * 1000, anchor_s * 1000,
      load_s / anchor_s, load_s * kDisplayRate_hz, rewind_fps);
}

}  // namespace

int main() try {
  for (const int minutes : {1, 10, 60}) Measure(minutes);
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "libretro_bench: %s\n", error.what());
  return 1;
}
