// The spine as a new player meets it: start, one match, the goodbye, on the headless host.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_run.h"

namespace zoomling::testing {
namespace {

std::vector<std::string> ScreenRows(const std::string& dump) {
  std::vector<std::string> rows;
  std::istringstream lines(dump);
  for (std::string row; std::getline(lines, row);) rows.push_back(row);
  return rows;
}

// Text at a 1-based column of a screen row (dumps are UTF-8: compare ASCII texts only).
bool RowHasAt(const std::vector<std::string>& rows, int row, int column, const std::string& text) {
  if (row < 1 || row > static_cast<int>(rows.size())) return false;
  return rows[static_cast<std::size_t>(row - 1)].compare(static_cast<std::size_t>(column - 1), text.size(), text) == 0;
}

// The first bout's announcement starts with its rings' tone of 350 Hz. A key during the logo
// skips the title, so the match comes soon; the run is the same up to any later keystroke.
double FirstAnnouncementStart_ms(const std::vector<std::string>& arguments = {}) {
  GameRunResult probe = RunGame({.script = "1000 key x\n12000 quit\n", .arguments = arguments});
  const std::optional<TraceEvent> rings = First(probe.trace, [](const TraceEvent& e) { return e.IsTone(350); });
  if (!rings) ADD_FAILURE() << "no announcement within 12 s";
  return rings ? rings->time_ms() : 0;
}

// Esc again and again from a time on: at a fast setting a point may come first, and a key
// pressed during a point is discarded (one pressed during the next announcement is kept).
// Once the match is over, the next Esc answers the goodbye prompt.
std::string EscUntilTheMatchEnds(double from_ms) {
  std::ostringstream script;
  for (int attempt = 0; attempt < 300; ++attempt) script << from_ms + 700 * attempt << " key Esc\n";
  return script.str();
}

TEST(Spine, EscAtTheStartEndsInATieAndTheGoodbye) {
  const double announcement_ms = FirstAnnouncementStart_ms();
  const double esc_ms = announcement_ms + 4500;
  std::ostringstream script;
  script << "1000 key x\n"
         << esc_ms << " key Esc\n"
         << esc_ms + 9000 << " screen goodbye.txt\n"
         << esc_ms + 10000 << " key Enter\n";
  GameRunResult run = RunGame({.script = script.str()});

  EXPECT_EQ(run.exit_status, 0) << run.stderr_text;
  EXPECT_EQ(run.ReadFile("zom.bat"), "zoomer 50 2.00\r\n");
  const std::vector<std::string> rows = ScreenRows(run.ReadFile("goodbye.txt"));
  ASSERT_GE(rows.size(), 25u);
  EXPECT_TRUE(RowHasAt(rows, 1, 1, "It's a tie!  Both m/s\u00B2 = 1.0!")) << rows[0];
  EXPECT_TRUE(RowHasAt(rows, 3, 1, "Writing ZOM.BAT...  (Run to automatically optimize Zling)")) << rows[2];
  EXPECT_NE(rows[22].find("Goodbye, and thanks for playing Zoomling"), std::string::npos) << rows[22];
  EXPECT_NE(rows[21].find("Press any key to return to your operating system... (a PC statement!)"), std::string::npos)
      << rows[21];

  // The tie tune: i * i mod 65536 Hz for i = 500 .. 1000 at 3 ms, then back down at 2 ms.
  const TraceEvents tones = run.Events("tone");
  auto first_tie_tone = std::find_if(tones.begin(), tones.end(), [&](const TraceEvent& tone) {
    return tone.time_ms() > esc_ms && tone.IsTone(53392);  // 500 * 500 mod 65536
  });
  ASSERT_NE(first_tie_tone, tones.end());
  ASSERT_NE(first_tie_tone + 1, tones.end());
  EXPECT_EQ(first_tie_tone[1].Number(), 54393);  // 501 * 501 mod 65536
  EXPECT_NEAR(first_tie_tone[1].time_ms() - first_tie_tone[0].time_ms(), 3.0, 0.01);
  ASSERT_FALSE(run.trace.empty());
  EXPECT_EQ(run.trace.back(), (TraceEvent{run.trace.back().time_us, "exit", {"0"}}));
}

TEST(Spine, CommandLineSettingsReachTheBatchFile) {
  struct Case {
    std::vector<std::string> arguments;
    std::string batch_line;
  };
  const Case cases[] = {
      {{"30", "1.5"}, "zoomer 30 1.50\r\n"},
      {{"0", "0"}, "zoomer 0 0.03\r\n"},
      {{"30"}, "zoomer 50 2.00\r\n"},
      {{"30", "1.5", "7"}, "zoomer 50 2.00\r\n"},
      {{"40000", "abc"}, "zoomer 0 0.03\r\n"},
      {{"50", std::string(250, '9')}, "zoomer 50 10000.00\r\n"},  // the largest precision ...
      {{"50", "10000.00"}, "zoomer 50 10000.00\r\n"},             // ... reads back as itself
  };
  for (const Case& c : cases) {
    const double announcement_ms = FirstAnnouncementStart_ms(c.arguments);
    std::ostringstream script;
    script << "1000 key x\n" << EscUntilTheMatchEnds(announcement_ms + 4500);
    GameRunResult run = RunGame({.script = script.str(), .arguments = c.arguments});
    EXPECT_EQ(run.exit_status, 0) << run.stderr_text;
    EXPECT_EQ(run.ReadFile("zom.bat"), c.batch_line) << c.arguments.size() << " arguments";
  }
}

// Each key command below lands in a frame of its own, except keys named on one line.
TEST(Spine, SettingsKeysActAsTheKeyTableSays) {
  struct Case {
    std::vector<std::string> key_lines;
    std::string batch_line;
  };
  const Case cases[] = {
      {{"]", "]", "]"}, "zoomer 80 2.00\r\n"},
      {{"[", "[", "[", "[", "[", "["}, "zoomer 0 2.00\r\n"},
      {{"[ [ ["}, "zoomer 40 2.00\r\n"},
      {{"[ ]"}, "zoomer 60 2.00\r\n"},
      {{","}, "zoomer 50 1.50\r\n"},
      {{",", "."}, "zoomer 50 2.00\r\n"},
      {{"-"}, "zoomer 50 1.75\r\n"},
      {{"-", "+"}, "zoomer 50 2.00\r\n"},
      {{"P", "S"}, "zoomer 50 2.00\r\n"},
      {{"Esc ]"}, "zoomer 60 2.00\r\n"},  // Esc followed by another key does not end the match
      {std::vector<std::string>(40, "."), "zoomer 50 10000.00\r\n"},  // finer and finer, up to a limit
  };
  const double announcement_ms = FirstAnnouncementStart_ms();
  for (const Case& c : cases) {
    std::ostringstream script;
    script << "1000 key x\n";
    double at_ms = announcement_ms + 4500;
    for (const std::string& keys : c.key_lines) {
      script << at_ms << " key " << keys << "\n";
      at_ms += 300;
    }
    script << EscUntilTheMatchEnds(at_ms);
    GameRunResult run = RunGame({.script = script.str()});
    EXPECT_EQ(run.exit_status, 0) << run.stderr_text;
    EXPECT_EQ(run.ReadFile("zom.bat"), c.batch_line) << c.key_lines.front();
  }
}

// The game does not check its batch file: the goodbye follows and nothing is lost, and the run
// ends by saying that the file could not be written, with the status of a lost output.
TEST(Spine, AnUnwritableBatchFileLetsTheGoodbyeFollowAndIsALostOutput) {
  const double announcement_ms = FirstAnnouncementStart_ms();
  GameRunResult first = RunGame({.script = "0 quit\n"});
  std::filesystem::create_directory(first.directory / "zom.bat");
  std::ofstream(first.directory / "zom.bat" / "keep.txt") << "kept";
  std::ostringstream script;
  script << "1000 key x\n"
         << announcement_ms + 4500 << " key Esc\n"
         << announcement_ms + 13500 << " screen goodbye.txt\n"
         << announcement_ms + 14500 << " key Enter\n";
  GameRunResult run = RunGame({.script = script.str(), .directory = first.directory});
  EXPECT_EQ(run.exit_status, 5) << run.stderr_text;
  EXPECT_NE(run.stderr_text.find("zoomer: cannot write zom.bat: is a directory\n"), std::string::npos)
      << run.stderr_text;
  EXPECT_NE(run.ReadFile("goodbye.txt").find("Goodbye, and thanks for playing Zoomling"), std::string::npos);
  EXPECT_EQ(run.ReadFile("zom.bat/keep.txt"), "kept");
  for (const auto& entry : std::filesystem::directory_iterator(run.directory)) {
    EXPECT_EQ(entry.path().filename().string().find("zom.bat."), std::string::npos) << entry.path();
  }
}

// Killed mid-run, the game leaves its unfinished outputs as hidden temporaries named after them;
// the next start that writes the same files removes them.
TEST(Spine, AKilledRunsTemporariesGoAtTheNextStart) {
  auto hidden = [](const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".")) names.push_back(name);
    }
    return names;
  };
  GameRunOptions endless{.script = "100000000 quit\n",
                         .environment = {{"ZOOMLING_LIMIT_MS", "200000000"}},
                         .record_wav = true,
                         .wall_limit_s = 1};
  const GameRunResult killed = RunGame(endless);
  ASSERT_EQ(killed.exit_status, 128 + SIGALRM) << killed.stderr_text;
  const std::vector<std::string> left = hidden(killed.directory);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_TRUE(left[0].starts_with(".run.wav.zoomling-") || left[1].starts_with(".run.wav.zoomling-"));
  EXPECT_TRUE(left[0].starts_with(".trace.txt.zoomling-") || left[1].starts_with(".trace.txt.zoomling-"));
  EXPECT_FALSE(killed.HasFile("trace.txt"));

  const GameRunResult next = RunGame({.script = "100 quit\n", .record_wav = true, .directory = killed.directory});
  EXPECT_EQ(next.exit_status, 0) << next.stderr_text;
  EXPECT_EQ(hidden(killed.directory), std::vector<std::string>{});
  EXPECT_TRUE(next.HasFile("trace.txt"));
  EXPECT_TRUE(next.HasFile("run.wav"));
}

TEST(Spine, BodiesFallAndBounceWithTheirTones) {
  GameRunResult run = RunGame({.script = "1000 key x\n25000 quit\n"});
  EXPECT_EQ(run.exit_status, 0) << run.stderr_text;
  bool player_bounce = false, orb_bounce = false;
  for (const TraceEvent& tone : run.Events("tone")) {
    player_bounce = player_bounce || tone.IsTone(1760);
    orb_bounce = orb_bounce || tone.IsTone(880);
  }
  EXPECT_TRUE(player_bounce);
  EXPECT_TRUE(orb_bounce);
  EXPECT_FALSE(run.HasFile("zom.bat"));  // quit ends at once: nothing more is written
}

TEST(Spine, FailedGraphicsStartUpReportsAndEndsWithStatusOne) {
  GameRunResult run =
      RunGame({.script = "3000 screen alert.txt\n3500 key Enter\n", .environment = {{"ZOOMLING_ADAPTER", "none"}}});
  EXPECT_EQ(run.exit_status, 1) << run.stderr_text;
  const std::vector<std::string> rows = ScreenRows(run.ReadFile("alert.txt"));
  ASSERT_GE(rows.size(), 25u);
  EXPECT_NE(rows[22].find("Graphics error: "), std::string::npos) << rows[22];
  EXPECT_NE(rows[21].find("Press any key to return to your operating system..."), std::string::npos);
  EXPECT_FALSE(run.HasFile("zom.bat"));
  EXPECT_TRUE(run.Events("graphics").empty());
}

}  // namespace
}  // namespace zoomling::testing
