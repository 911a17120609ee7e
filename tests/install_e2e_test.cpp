// The game as installed (by `cmake --install` into a folder of the build, as a package would lay
// it out below /usr), started the way a menu starts it: from another directory, with a home of its own.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_contents.h"
#include "tests/support/game_run.h"
#include "tests/support/png_read.h"
#include "tests/support/scratch_directory.h"

namespace zoomling::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kPrefix = fs::path(ZOOMLING_INSTALL_TEST_ROOT) / "usr";
const fs::path kProgram = kPrefix / "games" / "zoomer";
constexpr char kAppId[] = "io.github.zoomling.Zoomling";
constexpr std::array kIconSizes_px = {16, 32, 48, 64, 128, 256};

// Lists one level only, hidden names included. A set is used because directory_iterator gives no
// fixed order.
std::set<std::string> Entries(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename().string());
  return names;
}

// The current directory holds nothing but what the harness put there.
bool OnlyHarnessFiles(const fs::path& directory) {
  // A harness file may be missing, but an extra name, such as a file_id.diz or zom.bat left there
  // by the game, fails the check.
  const std::set<std::string> harness_files = {"script.txt", "trace.txt", "stderr.txt"};
  for (const std::string& name : Entries(directory)) {
    if (!harness_files.contains(name)) return false;
  }
  return true;
}

TEST(InstallTree, EveryFileIsInItsPlace) {
  const std::string app_id = kAppId;
  std::vector<fs::path> files = {
      "games/zoomer",
      "share/games/zoomling/file_id.diz",
      "share/applications/" + app_id + ".desktop",
      "share/metainfo/" + app_id + ".metainfo.xml",
      "share/man/man6/zoomer.6.gz",
      "share/doc/zoomling/README.md",
      "share/doc/zoomling/LICENSE",
      "share/doc/zoomling/copyright",
      "share/doc/zoomling/changelog.gz",
  };
  for (const int size : kIconSizes_px) {
    const std::string square = std::to_string(size) + "x" + std::to_string(size);
    files.push_back("share/icons/hicolor/" + square + "/apps/" + app_id + ".png");
  }
  for (const fs::path& file : files) EXPECT_TRUE(fs::is_regular_file(kPrefix / file)) << file;
  EXPECT_EQ(access(kProgram.c_str(), X_OK), 0);
  EXPECT_EQ(ReadWholeFile(kPrefix / "share/games/zoomling/file_id.diz"), ReadWholeFile(SourceDir() / "file_id.diz"));
  for (const char* compressed : {"share/man/man6/zoomer.6.gz", "share/doc/zoomling/changelog.gz"}) {
    // A gzip stream begins with the bytes 1F 8B.
    EXPECT_EQ(ReadWholeFile(kPrefix / compressed).substr(0, 2), "\x1F\x8B") << compressed << " is gzip";
  }
}

struct Rgba {
  int red, green, blue, alpha;
};

// The fractions must stay below 1.0, which would land past the last column or row. Each pixel
// takes four bytes: on a 64-pixel icon, (0.5, 0.25) is x 32, y 16, so at is (16 * 64 + 32) * 4 =
// 4224.
Rgba PixelOf(const RgbaImage& icon, double x_fraction, double y_fraction) {
  const int x = static_cast<int>(x_fraction * icon.width);
  const int y = static_cast<int>(y_fraction * icon.height);
  const std::size_t at =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(icon.width) + static_cast<std::size_t>(x)) * 4;
  return {icon.rgba[at], icon.rgba[at + 1], icon.rgba[at + 2], icon.rgba[at + 3]};
}

// The emblem's rings and petals in the logo's settled colours, at points given as fractions of the
// icon: its outer ring reaches the icon's edges, and outside the ring the icon is transparent.
TEST(InstallTree, IconsAreTheLogosEmblemAtEverySize) {
  struct Sample {
    const char* what;
    double x, y;
    std::array<int, 3> rgb6;
  };
  const double half = 0.5;
  // Half the icon stands for a radius of 5.5 units, so the outer ring is probed at 5.25 and the
  // inner one at 4.75, left of the centre: x 1 and x 4 on a 64-pixel icon. The petal's point lies
  // half way from the centre to the top edge, and the last one half way both left and up.
  const Sample samples[] = {
      {"outer ring, gold", half - half * 5.25 / 5.5, half, {63, 42, 0}},
      {"inner ring, brown", half - half * 4.75 / 5.5, half, {32, 21, 0}},
      {"upper petal, white", half, half - half * 0.5, {63, 63, 63}},
      {"between the petals, black", half - half * 0.5, half - half * 0.5, {0, 0, 0}},
  };
  constexpr int kSmallestSharpIcon_px = 64;  // below it the rings' bands blend
  for (const int size : kIconSizes_px) {
    const std::string square = std::to_string(size) + "x" + std::to_string(size);
    const auto icon = ReadRgbaPng(kPrefix / "share/icons/hicolor" / square / "apps" / (std::string(kAppId) + ".png"));
    // ASSERT rather than EXPECT, because the lines below dereference the icon and index its
    // pixels. A failure ends the test without looking at the larger sizes.
    ASSERT_TRUE(icon.has_value()) << square;
    ASSERT_EQ(icon->width, size);
    ASSERT_EQ(icon->height, size);
    // 0.99 stays inside the image: index 15 at 16 pixels and index 253 at 256.
    for (const auto [x, y] : {std::array{0.0, 0.0}, {0.99, 0.0}, {0.0, 0.99}, {0.99, 0.99}}) {
      EXPECT_EQ(PixelOf(*icon, x, y).alpha, 0) << square << " corner " << x << "," << y;
    }
    // Opacity is checked at all sizes, the colours only from 64 pixels up.
    EXPECT_EQ(PixelOf(*icon, half, half - half * 0.5).alpha, 255) << square;
    if (size < kSmallestSharpIcon_px) continue;
    for (const Sample& sample : samples) {
      const Rgba shown = PixelOf(*icon, sample.x, sample.y);
      EXPECT_EQ(shown.alpha, 255) << square << " " << sample.what;
      const std::array<int, 3> rgb = {shown.red, shown.green, shown.blue};
      for (std::size_t c = 0; c < 3; ++c) {
        // Scales components of 0 to 63 up to 0 to 255 in whole numbers: 42 becomes 170 and 32
        // becomes 129. With the tolerance of 12, a 42 may show as anything from 158 to 182.
        EXPECT_NEAR(rgb[c], sample.rgb6[c] * 255 / 63, 12) << square << " " << sample.what << " component " << c;
      }
    }
  }
}

// Each screenshot that the metainfo names is one the build took, at the size it states: the help
// in text mode, the others in the graphics mode.
TEST(InstallTree, TheMetainfosScreenshotsAreTheOnesTheGameTook) {
  const std::string metainfo = ReadWholeFile(kPrefix / "share/metainfo" / (std::string(kAppId) + ".metainfo.xml"));
  // The attributes must stand in exactly this order, or the image is skipped and the set of names
  // below comes out short. The raw string needs its own delimiter because the pattern itself
  // contains a closing bracket followed by a quote.
  const std::regex image(
      R"re(<image type="source" width="(\d+)" height="(\d+)">[^<]*/screenshots/([a-z]+\.png)</image>)re");
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(metainfo.begin(), metainfo.end(), image); it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[3];
    names.insert(name);
    const auto shot = ReadPng(fs::path(ZOOMLING_SCREENSHOT_DIR) / name);
    ASSERT_TRUE(shot.has_value()) << name;
    EXPECT_EQ(shot->width, std::stoi((*it)[1])) << name;
    EXPECT_EQ(shot->height, std::stoi((*it)[2])) << name;
  }
  // Equality catches a missing screenshot as well as an extra one; a name listed twice counts
  // once.
  EXPECT_EQ(names, (std::set<std::string>{"logo.png", "title.png", "match.png", "help.png"}));
}

// GoogleTest builds a new fixture for each test, so each has a home of its own, while the runs
// inside one test share it and see what the earlier ones left.
class InstalledGame : public ::testing::Test {
 protected:
  void SetUp() override { home_ = scratch_.path(); }

  GameRunResult Run(const std::string& script, std::vector<std::pair<std::string, std::string>> environment) const {
    GameRunOptions options;
    options.program = kProgram;
    options.script = script;
    // A file_id.diz put into the current directory by the harness would fail OnlyHarnessFiles and
    // could hide whether the game found the installed one.
    options.ship_description_file = false;
    options.environment = std::move(environment);
    return RunGame(options);
  }

  ScratchDirectory scratch_;
  fs::path home_;
};

// The first start makes the player's folder with the shipped description, the description check
// passes on it, and zom.bat goes there: the current directory gets nothing.
TEST_F(InstalledGame, KeepsThePlayersFilesInTheirOwnFolder) {
  const GameRunResult run = Run(PlayAShortMatch(), {{"HOME", home_.string()}});
  EXPECT_EQ(run.exit_status, 0) << run.stderr_text;
  EXPECT_EQ(run.stderr_text, "");
  const fs::path folder = home_ / ".local/share/zoomling";
  EXPECT_EQ(ReadWholeFile(folder / "file_id.diz"), ReadWholeFile(SourceDir() / "file_id.diz"));
  EXPECT_EQ(ReadWholeFile(folder / "zom.bat"), "zoomer 50 2.00\r\n");
  EXPECT_EQ(Entries(folder), (std::set<std::string>{"file_id.diz", "zom.bat"}));
  EXPECT_TRUE(OnlyHarnessFiles(run.directory));
  ASSERT_FALSE(run.Events("graphics").empty()) << "the description check let the game start";

  // The next start checks the file it finds, and offers the rebuild there when it is bad.
  std::ofstream(folder / "file_id.diz", std::ios::binary) << "changed";
  // The stream above is a temporary, closed at the end of its statement, so the changed file is
  // complete before this run reads it. The y accepts the rebuild; the game then ends with status 0
  // without having started graphics, and the file matches the shipped one again.
  const GameRunResult again = Run("3000 key y\n", {{"HOME", home_.string()}});
  EXPECT_EQ(again.exit_status, 0) << again.stderr_text;
  EXPECT_TRUE(again.Events("graphics").empty());
  EXPECT_EQ(ReadWholeFile(folder / "file_id.diz"), ReadWholeFile(SourceDir() / "file_id.diz"));
  EXPECT_TRUE(OnlyHarnessFiles(again.directory));
}

TEST_F(InstalledGame, FollowsXdgDataHomeAndIgnoresARelativeOne) {
  const fs::path data_home = home_ / "data";
  const GameRunResult run = Run("1000 quit\n", {{"HOME", home_.string()}, {"XDG_DATA_HOME", data_home.string()}});
  EXPECT_EQ(run.exit_status, 0) << run.stderr_text;
  EXPECT_TRUE(fs::is_regular_file(data_home / "zoomling/file_id.diz"));

  // A relative value does not stop the start: the game warns on stderr, still ends with status 0
  // and falls back to the folder below HOME.
  const GameRunResult relative = Run("1000 quit\n", {{"HOME", home_.string()}, {"XDG_DATA_HOME", "data"}});
  EXPECT_EQ(relative.exit_status, 0) << relative.stderr_text;
  EXPECT_NE(relative.stderr_text.find("XDG_DATA_HOME=\"data\" is not an absolute path and is ignored"),
            std::string::npos)
      << relative.stderr_text;
  EXPECT_TRUE(fs::is_regular_file(home_ / ".local/share/zoomling/file_id.diz"));
  EXPECT_TRUE(OnlyHarnessFiles(relative.directory));
}

// No folder, no game: status 2 and a line that says why, and nothing is made or lost.
TEST_F(InstalledGame, WithoutAFolderItSaysWhyAndDoesNotStart) {
  // A plain file cannot have a folder below it, so naming it as XDG_DATA_HOME blocks the making of
  // the game's folder. Its content is compared at the end to show that it was not overwritten.
  std::ofstream(home_ / "share", std::ios::binary) << "a file where a folder should be";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> environment;
    const char* says;
  };
  const Case cases[] = {
      {"no HOME", {}, "neither HOME nor XDG_DATA_HOME is set"},
      {"a relative HOME", {{"HOME", "home"}}, "HOME=\"home\" is not an absolute path"},
      {"a file in the way", {{"XDG_DATA_HOME", (home_ / "share").string()}}, "is in the way"},
  };
  // The cases share home_, so the checks after the loop cover all three runs together. The
  // script's quit is there to end a run that does start, which then shows up as a wrong status.
  for (const Case& c : cases) {
    const GameRunResult run = Run("1000 quit\n", c.environment);
    EXPECT_EQ(run.exit_status, 2) << c.what;
    EXPECT_NE(run.stderr_text.find(c.says), std::string::npos) << c.what << ": " << run.stderr_text;
    EXPECT_TRUE(run.trace.empty()) << c.what;
    EXPECT_TRUE(OnlyHarnessFiles(run.directory)) << c.what;
  }
  EXPECT_EQ(Entries(home_), std::set<std::string>{"share"});
  EXPECT_EQ(ReadWholeFile(home_ / "share"), "a file where a folder should be");
}

TEST_F(InstalledGame, AReadOnlyHomeSaysWhyAndDoesNotStart) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
  // This replaces the whole mode and leaves the owner read and search rights: the folder can still
  // be listed, which is_empty needs below, but nothing can be created in it.
  fs::permissions(home_, fs::perms::owner_read | fs::perms::owner_exec);
  const GameRunResult run = Run("1000 quit\n", {{"HOME", home_.string()}});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_NE(run.stderr_text.find("Permission denied"), std::string::npos) << run.stderr_text;
  EXPECT_TRUE(fs::is_empty(home_));
}

}  // namespace
}  // namespace zoomling::testing
