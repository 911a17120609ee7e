// The unattended attract loop, run by the built game on the headless host: how much virtual time
// passes per wall-clock second on every machine, and whether a day of title and story needs more
// memory than ten minutes do. Prints its figures; fails only when the game cannot be run.

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "shell/platform/time_units.h"
#include "tests/support/game_run.h"

namespace {

using zoomling::testing::GameRunResult;

constexpr int kTimeLimitExitStatus = 4;
constexpr std::uint64_t kTenMinutes_ms = 10ull * 60 * 1000;
constexpr std::uint64_t kOneDay_ms = zoomling::kMicrosecondsPerDay / zoomling::kMicrosecondsPerMillisecond;
// What a day of the attract loop on the default machine is to reach, in times real time.
constexpr double kTargetTimesRealTime = 50000;

// The game with the shipped description file and a script without keys, until the time limit.
GameRunResult RunUnattended(const std::string& machine, std::uint64_t limit_ms) {
  GameRunResult run = zoomling::testing::RunGame({.script = "0 machine " + machine + "\n",
                                                  .environment = {{"ZOOMLING_LIMIT_MS", std::to_string(limit_ms)}},
                                                  .record_trace = false});
  if (run.exit_status != kTimeLimitExitStatus) {
    std::fprintf(stderr, "attract_bench: the game ended with status %d before the time limit: %s\n", run.exit_status,
                 run.stderr_text.c_str());
  }
  return run;
}

double TimesRealTime(std::uint64_t limit_ms, const GameRunResult& run) {
  return static_cast<double>(limit_ms) / 1000.0 / run.wall_s;
}

void Report(const std::string& name, std::uint64_t limit_ms, const GameRunResult& run) {
  std::printf("%-20s virtual %9.0f s   wall %7.2f s   %8.0f x real time   peak RSS %7ld KiB\n", name.c_str(),
              static_cast<double>(limit_ms) / 1000.0, run.wall_s, TimesRealTime(limit_ms, run), run.peak_rss_kb);
}

}  // namespace

int main() try {
  for (const char* machine : {"286", "486", "pentium"}) {
    const GameRunResult run = RunUnattended(machine, kTenMinutes_ms);
    if (run.exit_status != kTimeLimitExitStatus) return 1;
    Report(std::string(machine) + ", ten minutes", kTenMinutes_ms, run);
  }
  const GameRunResult short_run = RunUnattended("386", kTenMinutes_ms);
  if (short_run.exit_status != kTimeLimitExitStatus) return 1;
  Report("386, ten minutes", kTenMinutes_ms, short_run);
  const GameRunResult long_run = RunUnattended("386", kOneDay_ms);
  if (long_run.exit_status != kTimeLimitExitStatus) return 1;
  Report("386, one day", kOneDay_ms, long_run);
  std::printf("peak RSS growth over the day: %ld KiB\n", long_run.peak_rss_kb - short_run.peak_rss_kb);
  const double day_times = TimesRealTime(kOneDay_ms, long_run);
  std::printf("a day on the 386: %.0f x real time against the target of at least %.0f x: %s (%.2f of it)\n", day_times,
              kTargetTimesRealTime, day_times >= kTargetTimesRealTime ? "met" : "NOT met",
              day_times / kTargetTimesRealTime);
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "attract_bench: %s\n", error.what());
  return 1;
}
