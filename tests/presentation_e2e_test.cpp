// The presentation in the built game, run headless as a player would start it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/png_read.h"

namespace zoomling::testing {
namespace {

// A 6-bit colour register component as an 8-bit picture component, give or take the scaling.
void ExpectShown(const RgbImage& picture, int x, int y, std::vector<int> rgb6) {
  const auto shown = PixelAt(picture, x, y);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(shown[i], rgb6[i] * 255 / 63, 4) << "component " << i << " at " << x << "," << y;
  }
}

double TimeOf(const std::string& trace_line) { return std::strtod(trace_line.c_str(), nullptr); }

std::uint16_t ToneOf(const std::string& trace_line) {
  std::istringstream words(trace_line);
  std::string time, event;
  int frequency_hz = 0;
  words >> time >> event >> frequency_hz;
  return static_cast<std::uint16_t>(frequency_hz);
}

GameRunOptions WithScript(const std::string& script) {
  GameRunOptions options;
  options.script = script;
  return options;
}

TEST(PresentationEndToEndTest, LogoSettlesIntoItsColours) {
  const GameRunResult run = RunGame(WithScript("3000 shot logo.png\n3100 quit\n"));
  ASSERT_EQ(run.exit_status, 0) << run.stderr_text;
  const std::optional<RgbImage> shot = ReadPng(run.directory / "logo.png");
  ASSERT_TRUE(shot.has_value());
  ASSERT_EQ(shot->width, 640);
  ExpectShown(*shot, 84, 60, {63, 63, 63});  // upper petal
  ExpectShown(*shot, 27, 96, {32, 21, 0});   // inner ring, brown
  ExpectShown(*shot, 21, 96, {63, 42, 0});   // outer ring, gold
  ExpectShown(*shot, 400, 400, {0, 0, 0});   // background
}

// The '?' waits through the logo and the title's first check point, then opens the help.
TEST(PresentationEndToEndTest, QuestionMarkDuringTheLogoOpensTheHelp) {
  const GameRunResult run =
      RunGame(WithScript("1000 key ?\n"
                         "4000 screen help.txt\n"
                         "4500 key Esc\n"
                         "6000 quit\n"));
  ASSERT_EQ(run.exit_status, 0) << run.stderr_text;
  const std::string screen = run.ReadFile("help.txt");
  EXPECT_EQ(screen.substr(0, 11), "Page 1 of 7") << screen;
  EXPECT_NE(screen.find("[PgDn] for Next, [PgUp] for Prev, [Esc] to exit?"), std::string::npos);

  const auto keys = run.TraceEvents("key");
  ASSERT_GE(keys.size(), 2u);
  EXPECT_NE(keys[0].find("key 63"), std::string::npos);
  EXPECT_NE(keys[1].find("key 27"), std::string::npos);
  const auto text_modes = run.TraceEvents("text");
  ASSERT_FALSE(text_modes.empty());
  EXPECT_GT(TimeOf(text_modes[0]), 1000.0);
  EXPECT_LT(TimeOf(text_modes[0]), 4000.0);
}

// The buzz after the chase begins with the audible products 20 (2 x 10), 21 (3 x 7), 24, 27, 30:
// a run of tones nothing else plays.
std::vector<double> BuzzStarts(const std::vector<std::string>& tone_lines) {
  const std::vector<std::uint16_t> kBuzzOpening = {20, 21, 24, 27, 30};
  std::vector<double> starts;
  for (std::size_t i = 0; i + kBuzzOpening.size() <= tone_lines.size(); ++i) {
    bool matches = true;
    for (std::size_t k = 0; k < kBuzzOpening.size(); ++k)
      matches = matches && ToneOf(tone_lines[i + k]) == kBuzzOpening[k];
    if (matches) starts.push_back(TimeOf(tone_lines[i]));
  }
  return starts;
}

// Without a key the title hands over to the story, whose chase ends in the buzz, and the title
// comes again: its warble (302 Hz) plays in two passes with the buzz between them.
TEST(PresentationEndToEndTest, UnattendedRunReachesTheStoryAndTheTitleAgain) {
  GameRunOptions options = WithScript("# no keys\n");
  options.environment = {{"ZOOMLING_LIMIT_MS", "300000"}};
  const GameRunResult run = RunGame(options);
  ASSERT_EQ(run.exit_status, 4) << run.stderr_text;
  const std::vector<std::string> tones = run.TraceEvents("tone");
  std::vector<double> warble_starts;
  double last_warble_ms = -1e9;
  for (const std::string& line : tones) {
    if (ToneOf(line) != 302) continue;
    if (TimeOf(line) - last_warble_ms > 10000.0) warble_starts.push_back(TimeOf(line));
    last_warble_ms = TimeOf(line);
  }
  const std::vector<double> buzz_starts = BuzzStarts(tones);
  ASSERT_GE(warble_starts.size(), 2u);
  ASSERT_GE(buzz_starts.size(), 1u);
  EXPECT_GT(buzz_starts[0], warble_starts[0]);
  EXPECT_LT(buzz_starts[0], warble_starts[1]);
  EXPECT_TRUE(run.TraceEvents("key").empty());
}

}  // namespace
}  // namespace zoomling::testing
