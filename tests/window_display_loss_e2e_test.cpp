// The built game in a window on a display that goes away while it plays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "tests/support/game_run.h"
#include "tests/support/xvfb_display.h"

namespace zoomling::testing {
namespace {

TEST(WindowDisplayLoss, ALostDisplayEndsTheRunWithItsOwnStatusAndKeepsTheRecordingAndTheTrace) {
  XvfbDisplay server;
  if (!server.started()) GTEST_SKIP() << "no Xvfb";
  const std::string display = server.name();

  auto run = std::async(std::launch::async, [&] {
    return RunGame({.environment = {{"ZOOMLING_HOST", "window"},
                                    {"ZOOMLING_RECORD", "session.txt"},
                                    {"DISPLAY", display},
                                    {"SDL_AUDIODRIVER", "dummy"}},
                    .wall_limit_s = 30});
  });
  // The game is well into its logo after a second and a half of wall time.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  server.Stop();
  const GameRunResult result = run.get();
  EXPECT_EQ(result.exit_status, 6) << result.stderr_text;
  EXPECT_NE(result.stderr_text.find("window: the connection to the display was lost; the run ends"), std::string::npos)
      << result.stderr_text;
  EXPECT_NE(result.ReadFile("session.txt").find("0 clock "), std::string::npos) << "the recording is kept";
  EXPECT_TRUE(result.ReadFile("trace.txt").ends_with(" exit 6\n")) << result.ReadFile("trace.txt");
  for (const auto& entry : std::filesystem::directory_iterator(result.directory)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path() << " left behind";
  }
}

}  // namespace
}  // namespace zoomling::testing
