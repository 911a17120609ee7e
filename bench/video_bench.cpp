// The unattended attract loop rendered as a video by the built game on the headless host: how
// many seconds of video a wall-clock second gives, for each container and height, beside the
// same run without a video as the anchor. Real time is 1; a virtual hour must render in less
// than an hour. Prints its figures; fails only when the game cannot be run.
//   video_bench [VIRTUAL_MINUTES]   (default 5)

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/game_run.h"

namespace {

using zoomling::testing::GameRunResult;

constexpr int kTimeLimitExitStatus = 4;
constexpr int kDefaultMinutes = 5;
// A long run at 720 lines on a busy machine takes minutes; only a hung one takes this long.
constexpr unsigned kWallLimit_s = 4 * 3600;

GameRunResult RunUnattended(std::uint64_t limit_ms, std::vector<std::pair<std::string, std::string>> video) {
  video.emplace_back("ZOOMLING_LIMIT_MS", std::to_string(limit_ms));
  GameRunResult run = zoomling::testing::RunGame({.script = "# unattended: no keys at all\n",
                                                  .environment = std::move(video),
                                                  .record_trace = false,
                                                  .wall_limit_s = kWallLimit_s});
  if (run.exit_status != kTimeLimitExitStatus) {
    std::fprintf(stderr, "video_bench: the game ended with status %d before the time limit: %s\n", run.exit_status,
                 run.stderr_text.c_str());
  }
  return run;
}

}  // namespace

int main(int argc, char** argv) try {
  const int minutes = argc > 1 ? std::atoi(argv[1]) : kDefaultMinutes;
  if (minutes <= 0) {
    std::fprintf(stderr, "usage: video_bench [VIRTUAL_MINUTES]\n");
    return 2;
  }
  const std::uint64_t limit_ms = static_cast<std::uint64_t>(minutes) * 60 * 1000;
  const double virtual_s = static_cast<double>(limit_ms) / 1000.0;

  const GameRunResult anchor = RunUnattended(limit_ms, {});
  if (anchor.exit_status != kTimeLimitExitStatus) return 1;
  std::printf("attract loop, %d virtual minutes\n", minutes);
  std::printf("%-22s wall %8.2f s   %9.1f video s per wall s\n", "no video (anchor)", anchor.wall_s,
              virtual_s / anchor.wall_s);
  const struct {
    const char* label;
    const char* file;
    const char* height;
  } videos[] = {{"WebM VP9+Opus 480", "run.webm", "480"},
                {"WebM VP9+Opus 720", "run.webm", "720"},
                {"MP4 H.264+AAC 480", "run.mp4", "480"},
                {"MP4 H.264+AAC 720", "run.mp4", "720"}};
  for (const auto& video : videos) {
    const GameRunResult run =
        RunUnattended(limit_ms, {{"ZOOMLING_VIDEO", video.file}, {"ZOOMLING_VIDEO_HEIGHT", video.height}});
    if (run.exit_status != kTimeLimitExitStatus) return 1;
    std::printf("%-22s wall %8.2f s   %9.1f video s per wall s   %6.0f x the anchor's wall time   %6ld KiB file\n",
                video.label, run.wall_s, virtual_s / run.wall_s, run.wall_s / anchor.wall_s,
                static_cast<long>(std::filesystem::file_size(run.directory / video.file) / 1024));
  }
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "video_bench: %s\n", error.what());
  return 1;
}
