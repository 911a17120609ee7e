// F9 in the built game's window, on a display of Xvfb's: the session is saved in the recordings
// folder and its replay link put on the clipboard (read back with xclip while the game runs), and
// both replay to the same trace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "hosts/script/recording_link.h"
#include "tests/support/file_contents.h"
#include "tests/support/game_run.h"
#include "tests/support/xvfb_display.h"

namespace zoomling::testing {
namespace {

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  char chunk[4096];
  while (pipe != nullptr && std::fgets(chunk, sizeof chunk, pipe) != nullptr) out += chunk;
  if (pipe != nullptr) pclose(pipe);
  return out;
}

bool HasWindowTools() {
  return access("/usr/bin/Xvfb", X_OK) == 0 && access("/usr/bin/xdotool", X_OK) == 0 &&
         access("/usr/bin/xclip", X_OK) == 0;
}

// The built game in a window on a display of its own, given the game's arguments.
struct WindowGame {
  explicit WindowGame(std::vector<std::string> arguments) : server(400) {
    if (!server.started()) return;
    std::promise<std::filesystem::path> folder;
    std::future<std::filesystem::path> folder_known = folder.get_future();
    run = std::async(std::launch::async, [this, arguments, folder = std::move(folder)]() mutable {
      return RunGame(
          {.arguments = arguments,
           .environment = {{"ZOOMLING_HOST", "window"}, {"DISPLAY", server.name()}, {"SDL_AUDIODRIVER", "dummy"}},
           .prepare = [&folder](const std::filesystem::path& run_folder) { folder.set_value(run_folder); },
           .wall_limit_s = 30});
    });
    directory = folder_known.get();
    on_display = "DISPLAY=" + server.name() + " ";
    // Keys are taken once the window is up and reading them, a moment after it appears.
    Output(on_display + "xdotool search --sync --name '^Zoomling'");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  }
  void Press(const std::string& keys) {
    Output(on_display + "xdotool search --name '^Zoomling' key --window %1 " + keys);
  }
  GameRunResult End() {
    server.Stop();
    return run.get();
  }

  // Declared first, so ended last: the display goes first, and the game with it.
  std::future<GameRunResult> run;
  XvfbDisplay server;
  std::filesystem::path directory;  // the game's current folder, where its stderr.txt grows
  std::string on_display;
};

TEST(WindowShare, F9SavesTheSessionAndPutsItsLinkOnTheClipboard) {
  if (!HasWindowTools()) GTEST_SKIP() << "no Xvfb, xdotool or xclip";
  WindowGame game({});
  ASSERT_TRUE(game.server.started()) << "Xvfb did not start";
  game.Press("Up F9");
  // The game owns the clipboard while it runs: xclip asks it, a little while after the key.
  std::string link;
  for (int attempt = 0; attempt < 50 && link.empty(); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    link = Output(game.on_display + "timeout 5 xclip -o -selection clipboard 2>/dev/null");
  }
  const GameRunResult result = game.End();
  ASSERT_EQ(link.rfind("#r=", 0), 0u) << link << result.stderr_text;

  std::filesystem::path saved;
  for (const auto& entry : std::filesystem::directory_iterator(result.directory / "recordings")) saved = entry.path();
  ASSERT_TRUE(saved.filename().string().starts_with("zoomling-")) << saved;
  const std::string saved_text = result.ReadFile("recordings/" + saved.filename().string());
  EXPECT_NE(saved_text.find(" key Up\n"), std::string::npos) << saved_text;
  EXPECT_EQ(ScriptText(RecordingOfLink(link)), saved_text);

  GameRunOptions by_link{.arguments = {"--replay", link}, .environment = {{"ZOOMLING_SCRIPT", ""}}};
  GameRunOptions by_file{.environment = {{"ZOOMLING_SCRIPT", ""}, {"ZOOMLING_REPLAY", saved.string()}}};
  const GameRunResult linked = RunGame(by_link);
  const GameRunResult recorded = RunGame(by_file);
  EXPECT_GT(recorded.trace.size(), 5u) << recorded.stderr_text;
  EXPECT_EQ(linked.trace, recorded.trace);
}

// A command line that no link holds (here a blank in a word): F9 says the session cannot be
// shared, saves nothing, and the game goes on.
TEST(WindowShare, F9RefusesASessionWhoseCommandLineNoLinkHolds) {
  if (!HasWindowTools()) GTEST_SKIP() << "no Xvfb, xdotool or xclip";
  WindowGame game({"--", "50", "two words"});
  ASSERT_TRUE(game.server.started()) << "Xvfb did not start";
  game.Press("F9");
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (ReadWholeFile(game.directory / "stderr.txt").find("cannot be shared") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const GameRunResult result = game.End();
  EXPECT_NE(result.stderr_text.find("this session cannot be shared: the link's command line holds a word"),
            std::string::npos)
      << result.stderr_text;
  EXPECT_EQ(result.stderr_text.find("internal error"), std::string::npos) << result.stderr_text;
  EXPECT_FALSE(std::filesystem::exists(result.directory / "recordings"));
}

}  // namespace
}  // namespace zoomling::testing
