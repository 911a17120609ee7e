// How soon the game is at its first picture on the headless host: a first run's trace tells the
// moment the graphics mode is entered (after the description check and the graphics start-up,
// which take the machine's time), and the measured runs quit at the next step of virtual time,
// the logo's first drawing call. Against starting /bin/true, the least any program costs to start
// and end, in the same run. Prints the medians of many runs; fails only when the game cannot be
// run.

#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "bench/median_run.h"
#include "tests/support/game_run.h"

namespace {

using zoomling::bench::kRuns;

constexpr char kName[] = "startup_bench";

// Just after the first graphics mode is entered, in milliseconds as a script writes them.
std::optional<std::string> FirstPicture_ms() {
  const zoomling::testing::GameRunResult probe = zoomling::testing::RunGame({.script = "60000 quit\n"});
  const zoomling::testing::TraceEvents modes = probe.Events("graphics");
  if (modes.empty()) {
    std::fprintf(stderr, "startup_bench: the game entered no graphics mode: %s\n", probe.stderr_text.c_str());
    return std::nullopt;
  }
  // A microsecond later: the step that enters the mode is over, the next one quits.
  char moment[32];
  std::snprintf(moment, sizeof moment, "%.3f", modes.front().time_ms() + 0.001);
  return moment;
}

}  // namespace

int main() try {
  const std::optional<std::string> first_picture_ms = FirstPicture_ms();
  if (!first_picture_ms) return 1;
  const double game_ms =
      zoomling::bench::MedianWall_ms(kName, {.script = *first_picture_ms + " quit\n", .record_trace = false});
  const double floor_ms = zoomling::bench::MedianWall_ms(
      kName, {.ship_description_file = false, .record_trace = false, .program = "/bin/true"});
  if (game_ms < 0 || floor_ms < 0) return 1;
  std::printf("start-up to the first picture: %.2f ms   /bin/true: %.2f ms   (median of %d runs; target under 5 ms)\n",
              game_ms, floor_ms, kRuns);
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "startup_bench: %s\n", error.what());
  return 1;
}
