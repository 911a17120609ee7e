// How long `zoomer --verify` takes for whole matches of the recordings in tests/recording_links
// (the player's win runs some six and a half minutes of virtual time), process start included,
// against starting /bin/true in the same run. Prints the medians of many runs; fails only when
// a recording cannot be verified.

#include <cstdio>
#include <exception>
#include <string>

#include "bench/median_run.h"
#include "tests/support/game_run.h"

namespace {

using zoomling::bench::kRuns;

constexpr char kName[] = "verify_bench";

}  // namespace

int main() try {
  const double floor_ms = zoomling::bench::MedianWall_ms(
      kName, {.ship_description_file = false, .record_trace = false, .program = "/bin/true"});
  if (floor_ms < 0) return 1;
  for (const char* name : {"orb_wins", "player_wins", "tie"}) {
    const std::string recording = (zoomling::testing::SourceDir() / "tests" / "recording_links" / name).string();
    const double verify_ms = zoomling::bench::MedianWall_ms(kName, {.arguments = {"--verify", recording + ".script"},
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
