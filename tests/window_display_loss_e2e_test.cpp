// The built game in a window on a display that goes away while it plays.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "tests/support/game_run.h"

namespace zoomling::testing {
namespace {

constexpr char kXvfb[] = "/usr/bin/Xvfb";

TEST(WindowDisplayLoss, ALostDisplayEndsTheRunWithItsOwnStatusAndKeepsTheRecordingAndTheTrace) {
  if (access(kXvfb, X_OK) != 0) GTEST_SKIP() << "no Xvfb";
  const int display_number = 100 + getpid() % 800;
  const std::string display = std::string(":").append(std::to_string(display_number));
  const pid_t server = fork();
  ASSERT_GE(server, 0);
  if (server == 0) {
    execl(kXvfb, kXvfb, display.c_str(), "-nolisten", "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display_number);
  for (int wait = 0; wait < 100 && !std::filesystem::exists(socket); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(std::filesystem::exists(socket)) << "Xvfb did not start";

  auto run = std::async(std::launch::async, [&] {
    return RunGame({.environment = {{"ZOOMLING_HOST", "window"},
                                    {"ZOOMLING_RECORD", "session.txt"},
                                    {"DISPLAY", display},
                                    {"SDL_AUDIODRIVER", "dummy"}},
                    .wall_limit_s = 30});
  });
  // The game is well into its logo after a second and a half of wall time.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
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
