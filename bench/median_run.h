#pragma once
// The median wall time of runs of the built game (or another program), for the benchmarks that
// time whole runs beside starting /bin/true.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tests/support/game_run.h"

namespace zoomling::bench {

inline constexpr int kRuns = 40;

// -1 after a line on stderr when a run ends with another status than 0.
inline double MedianWall_ms(const char* bench_name, const testing::GameRunOptions& options) {
  std::vector<double> walls_ms;
  for (int run = 0; run < kRuns; ++run) {
    const testing::GameRunResult result = testing::RunGame(options);
    if (result.exit_status != 0) {
      std::fprintf(stderr, "%s: the run ended with status %d: %s\n", bench_name, result.exit_status,
                   result.stderr_text.c_str());
      return -1;
    }
    walls_ms.push_back(result.wall_s * 1000.0);
  }
  std::nth_element(walls_ms.begin(), walls_ms.begin() + kRuns / 2, walls_ms.end());
  return walls_ms[kRuns / 2];
}

}  // namespace zoomling::bench
