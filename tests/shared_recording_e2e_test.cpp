// A recording that someone shares is data: script/replay and script/video play what a recording
// holds, and refuse one that would write a file where its watcher can, before anything runs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/scratch_directory.h"

namespace zoomling {
namespace {

namespace fs = std::filesystem;

class SharedRecording : public ::testing::Test, public testing::ScratchDirectory {
 protected:
  // Runs script/NAME on the recording with the built game, no display but the tests' dummy
  // window; its exit status, with its stderr in err.txt.
  int RunScript(const std::string& name, const std::string& recording, const std::string& after_recording) {
    Put("recording.txt", recording);
    const std::string line = "env -u DISPLAY -u WAYLAND_DISPLAY ZOOMLING_ZOOMER=" + std::string(ZOOMER_PATH) +
                             " ZOOMLING_TEST_DUMMY_VIDEO=1 SDL_AUDIODRIVER=dummy " + ZOOMLING_SOURCE_DIR + "/script/" +
                             name + " " + PathOf("recording.txt") + " " + after_recording + " >" + PathOf("out.txt") +
                             " 2>" + PathOf("err.txt");
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(SharedRecording, OnlyTheCommandsOfARecordingArePlayed) {
  Put("victim.txt", "precious");
  const std::string victim = PathOf("victim.txt");
  const std::string video = PathOf("made.webm");
  struct Case {
    const char* name;
    std::string recording;
    bool refused;
  };
  const std::string honest = "0 clock 12:00:00.00\n0 machine 386\n1000 key Esc\n2500 quit\n";
  const Case cases[] = {
      {"video", "0 key y\n10 shot " + victim + "\n", true},
      {"video", "0 key y\n10 screen ../../../../../../.." + victim + "\n", true},
      {"replay", "0 key y\n10 shot " + victim + "\n", true},
      {"replay", "0 key y\n10 screen victim.txt\n", true},
      {"video", honest, false},
      {"replay", honest, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " of " + c.recording);
    fs::remove(video);
    const bool making_video = std::string(c.name) == "video";
    EXPECT_EQ(RunScript(c.name, c.recording, making_video ? video : ""), c.refused ? 2 : 0) << Get("err.txt");
    if (c.refused) {
      EXPECT_NE(Get("err.txt").find(": line 2: a replay takes only the commands a recording holds"), std::string::npos)
          << Get("err.txt");
    }
    EXPECT_EQ(fs::exists(video), making_video && !c.refused);
    EXPECT_EQ(Get("victim.txt"), "precious");
  }
}

}  // namespace
}  // namespace zoomling
