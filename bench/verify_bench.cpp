// How long `zoomer --verify` takes for whole matches of the recordings in tests/recording_links
// (the player's win runs some six and a half minutes of virtual time), process start included,
// against starting /bin/true in the same run. Prints the medians of many runs; fails only when
// a recording cannot be verified.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tests/support/game_run.h"

namespace {

constexpr int kRuns = 40;

double MedianWall_ms(const zoomling::testing::GameRunOptions& options) {
  std::vector<double> walls_ms;
  for (int run = 0; run < kRuns; ++run) {
    const zoomling::testing::GameRunResult result = zoomling::testing::RunGame(options);
    if (result.exit_status != 0) {
      std::fprintf(stderr, "verify_bench: the run ended with status %d: %s\n", result.exit_status,
                   result.stderr_text.c_str());
      return -1;
    }
    walls_ms.push_back(result.wall_s * 1000.0);
  }
  std::nth_element(walls_ms.begin(), walls_ms.begin() + kRuns / 2, walls_ms.end());
  return walls_ms[kRuns / 2];
}

}  // namespace

int main() try {
  const double floor_ms =
      MedianWall_ms({.ship_description_file = false, .record_trace = false, .program = "/bin/true"});
  if (floor_ms < 0) return 1;
  for (const char* name : {"orb_wins", "player_wins", "tie"}) {
    const std::string recording = (zoomling::testing::SourceDir() / "tests" / "recording_links" / name).string();
    const double verify_ms = MedianWall_ms({.arguments = {"--verify", recording + ".script"},
                                            .environment = {{"ZOOMLING_SCRIPT", ""}},
                                            .record_trace = false});
    if (verify_ms < 0) return 1;
    std::printf("--verify %-12s %.2f ms   /bin/true: %.2f ms   (median of %d runs; target under 50 ms)\n", name,
                verify_ms, floor_ms, kRuns);
  }
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "verify_bench: %s\n", error.what());
  return 1;
}
