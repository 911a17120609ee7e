// A session played in the window host and recorded there replays in the window exactly as it
// replays headless: the same trace, event for event, as the session itself left, on the machine
// and from the clock the recording names.

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "shell/main_program.h"
#include "shell/platform/host.h"
#include "tests/support/game_run.h"
#include "tests/window_test_input.h"

namespace zoomling::testing {
namespace {

// A player at the keyboard: a key that ends the logo, a few thrusts, the 386 chosen in the
// settings menu mid-match, another thrust, then the window closed.
void Play() {
  using std::chrono::milliseconds;
  while (SDL_WasInit(SDL_INIT_VIDEO) == 0) std::this_thread::sleep_for(milliseconds(5));
  std::this_thread::sleep_for(milliseconds(400));
  PushKey(SDL_SCANCODE_X, SDLK_x, "x");
  std::this_thread::sleep_for(milliseconds(4400));
  PushKey(SDL_SCANCODE_UP, SDLK_UP);
  PushKey(SDL_SCANCODE_UP, SDLK_UP);
  std::this_thread::sleep_for(milliseconds(300));
  PushKey(SDL_SCANCODE_F10, SDLK_F10);
  std::this_thread::sleep_for(milliseconds(200));
  PushKey(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  PushKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  std::this_thread::sleep_for(milliseconds(300));
  PushKey(SDL_SCANCODE_LEFT, SDLK_LEFT);
  std::this_thread::sleep_for(milliseconds(700));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

// The game in this test's own process image (forked), in the window host on SDL's stand-in
// drivers, with SDL events for keys: the way a recording is made at a real keyboard.
int RecordSession(const std::filesystem::path& directory) {
  std::filesystem::copy_file(SourceDir() / "file_id.diz", directory / "file_id.diz");
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    setenv("ZOOMLING_HOST", "window", 1);
    setenv("ZOOMLING_RECORD", "session.txt", 1);
    setenv("ZOOMLING_TRACE", "trace.txt", 1);
    // Not the default machine: the replays must take it from the recording.
    setenv("ZOOMLING_MACHINE", "286", 1);
    setenv("ZOOMLING_TEST_DUMMY_VIDEO", "1", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::thread player(Play);
    player.detach();
    char name[] = "zoomer";
    char* argv[] = {name, nullptr};
    _exit(RunOnHost(1, argv, RunMainProgram));
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(WindowReplay, ARecordingReplaysInTheWindowAsHeadless) {
  const ScratchDirectory owned;
  const std::string directory = owned.path().string();
  ASSERT_EQ(RecordSession(directory), 0);
  const GameRunResult session{.directory = directory};
  const std::string recording = session.ReadFile("session.txt");
  const TraceEvents played = ParseTrace(session.ReadFile("trace.txt"));
  ASSERT_NE(recording.find(" key Up\n"), std::string::npos) << recording;
  ASSERT_NE(recording.find(" quit\n"), std::string::npos) << recording;
  ASSERT_NE(recording.find("0 machine 286\n"), std::string::npos) << recording;
  // The menu's machine, at the moment it was chosen; none of the menu's keys.
  ASSERT_NE(recording.find(" machine 386\n"), std::string::npos) << recording;
  EXPECT_EQ(recording.find(" key Right\n"), std::string::npos) << recording;
  EXPECT_EQ(recording.find(" key Esc\n"), std::string::npos) << recording;
  ASSERT_FALSE(EventsNamed(played, "key").empty());

  const GameRunResult headless = RunGame({.script = recording});
  const GameRunResult window =
      RunGame({.host = "window",
               .script = recording,
               .environment = {{"ZOOMLING_TEST_DUMMY_VIDEO", "1"}, {"SDL_AUDIODRIVER", "dummy"}}});
  EXPECT_EQ(headless.exit_status, 0) << headless.stderr_text;
  EXPECT_EQ(window.exit_status, 0) << window.stderr_text;
  EXPECT_EQ(headless.trace, played);
  EXPECT_EQ(window.trace, played);
}

}  // namespace
}  // namespace zoomling::testing
