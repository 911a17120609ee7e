// Debian's RetroArch loads the built core with no content, runs it for a number of frames on a
// display of Xvfb's with its null audio driver, and takes a screenshot at the end: the logo.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/libretro_frontend.h"
#include "tests/support/png_read.h"
#include "tests/support/scratch_directory.h"

namespace zoomling::testing {
namespace {

// Three seconds of the game at its 60 Hz: the logo has settled into its colours.
constexpr int kFrames = 180;

TEST(RetroArchTest, RunsTheCoreAndItsScreenshotShowsTheLogo) {
  const ScratchDirectory scratch;
  std::ofstream(scratch.PathOf("retroarch.cfg")) << "audio_driver = \"null\"\n"
                                                 << "video_driver = \"gl\"\n"
                                                 << "video_fullscreen = \"false\"\n"
                                                 << "video_smooth = \"false\"\n"
                                                 << "video_scale = \"1.0\"\n"
                                                 << "video_vsync = \"false\"\n"
                                                 << "pause_nonactive = \"false\"\n"
                                                 << "gamemode_enable = \"false\"\n"
                                                 << "config_save_on_exit = \"false\"\n"
                                                 << "savefile_directory = \"" << scratch.PathOf("saves") << "\"\n"
                                                 << "savestate_directory = \"" << scratch.PathOf("states") << "\"\n"
                                                 << "system_directory = \"" << scratch.PathOf("system") << "\"\n";
  for (const char* folder : {"saves", "states", "system", "runtime"})
    std::filesystem::create_directory(scratch.path() / folder);
  std::filesystem::permissions(scratch.path() / "runtime", std::filesystem::perms::owner_all);
  const std::string shot = scratch.PathOf("shot.png");
  // RetroArch asks the session bus for its game mode: a bus of the test's own.
  const std::string command = "cd '" + scratch.path().string() + "' && HOME='" + scratch.path().string() +
                              "' XDG_RUNTIME_DIR='" + scratch.PathOf("runtime") +
                              "' dbus-run-session -- xvfb-run -a -s '-screen 0 1024x768x24' retroarch -c retroarch.cfg"
                              " -L '" +
                              BuiltCore().string() + "' --max-frames=" + std::to_string(kFrames) +
                              " --max-frames-ss --max-frames-ss-path='" + shot + "' > retroarch.log 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << scratch.Get("retroarch.log");
  EXPECT_NE(scratch.Get("saves/zoomling/file_id.diz"), "") << "the game's files in the save directory";

  const std::optional<RgbImage> picture = ReadPng(shot);
  ASSERT_TRUE(picture) << scratch.Get("retroarch.log");
  ASSERT_GT(picture->width, 100);
  EXPECT_NEAR(static_cast<double>(picture->width) / picture->height, 4.0 / 3.0, 0.02);
  // The logo's places at 640 x 480, wherever the frontend scaled it to.
  const auto at = [&picture](int x, int y) {
    return PixelAt(*picture, x * picture->width / 640, y * picture->height / 480);
  };
  const auto petal = at(84, 60);
  EXPECT_GT(petal[0], 200);
  EXPECT_GT(petal[1], 200);
  EXPECT_GT(petal[2], 200);
  EXPECT_EQ(at(400, 400), (std::array<std::uint8_t, 3>{0, 0, 0}));
  int gold = 0;
  for (int y = 0; y < picture->height / 4; ++y) {
    for (int x = 0; x < picture->width / 5; ++x) {
      const auto pixel = PixelAt(*picture, x, y);
      gold += pixel[0] > 200 && pixel[1] > 120 && pixel[1] < 200 && pixel[2] < 40 ? 1 : 0;
    }
  }
  EXPECT_GT(gold, 20) << "the emblem's gold ring";
}

}  // namespace
}  // namespace zoomling::testing
