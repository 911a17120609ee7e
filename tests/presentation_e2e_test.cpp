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
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(shown[i], rgb6[i] * 255 / 63, 4) << "component " << i << " at " << x << "," << y;
  }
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

// From the logo's graphics mode to the title's, in milliseconds.
double LogoShownFor_ms(const std::string& start_clock) {
  const GameRunResult run = RunGame(WithScript("0 clock " + start_clock + "\n20000 quit\n"));
  const TraceEvents modes = run.Events("graphics");
  EXPECT_GE(modes.size(), 3u) << start_clock << ": " << run.stderr_text;
  return modes.size() < 3 ? 0 : modes[2].time_ms() - modes[1].time_ms();
}

TEST(PresentationEndToEndTest, TheLogoStaysAboutFiveSecondsWhateverTheClockDoes) {
  const double at_noon_ms = LogoShownFor_ms("12:00:00.00");
  ASSERT_GT(at_noon_ms, 5000);
  // Through the counter's restart at midnight, and through its low word's wrap at tick 65536.
  for (const std::string start_clock : {"23:59:57.00", "23:59:59.50", "00:59:57.00", "00:59:59.50"}) {
    EXPECT_NEAR(LogoShownFor_ms(start_clock), at_noon_ms, 60) << start_clock;
  }
}

// Pixels of a box that the picture shows in some colour other than black.
int ShownPixels(const RgbImage& picture, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const auto shown = PixelAt(picture, x, y);
      if (shown[0] != 0 || shown[1] != 0 || shown[2] != 0) ++count;
    }
  }
  return count;
}

// The title once its name is extruded and the version label stands: just after the warble, the
// last of its tones, ends.
std::optional<RgbImage> ExtrudedTitle(const std::string& adapter) {
  GameRunOptions options = WithScript("40000 quit\n");
  options.environment = {{"ZOOMLING_ADAPTER", adapter}};
  const GameRunResult probe = RunGame(options);
  std::optional<TraceEvent> warble_end;
  for (std::size_t start : RunsOf(probe.trace, {[](const TraceEvent& e) { return e.IsTone(220); },
                                                [](const TraceEvent& e) { return e.IsTone(302); }})) {
    warble_end =
        FirstAfter(probe.trace, probe.trace[start].time_us, [](const TraceEvent& e) { return e.Is("silence"); });
  }
  if (!warble_end) return std::nullopt;
  options.script = std::to_string(warble_end->time_us / 1000 + 100) + " shot title.png\n40000 quit\n";
  const GameRunResult run = RunGame(options);
  return ReadPng(run.directory / "title.png");
}

TEST(PresentationEndToEndTest, TheTitleFitsANarrowScreenAndItsHintShowsOnTwoColours) {
  // 320 x 200 in four colours: the name ends inside the arena's frame, 4 pixels wide.
  const std::optional<RgbImage> narrow = ExtrudedTitle("cga4");
  ASSERT_TRUE(narrow.has_value());
  EXPECT_EQ(ShownPixels(*narrow, 280, 40, 315, 120), 0) << "nothing of the name near the right edge";
  EXPECT_GT(ShownPixels(*narrow, 140, 90, 180, 110), 0) << "the version label below the name";
  // 640 x 200 in two colours: the hint, drawn in colour 2, shows as colour 1 would.
  const std::optional<RgbImage> two_colours = ExtrudedTitle("cga");
  ASSERT_TRUE(two_colours.has_value());
  EXPECT_GT(ShownPixels(*two_colours, 2, 181, 200, 188), 100);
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

  const TraceEvents keys = run.Events("key");
  ASSERT_GE(keys.size(), 2u);
  EXPECT_EQ(keys[0].Number(), 63);
  EXPECT_EQ(keys[1].Number(), 27);
  const TraceEvents text_modes = run.Events("text");
  ASSERT_FALSE(text_modes.empty());
  EXPECT_GT(text_modes[0].time_ms(), 1000.0);
  EXPECT_LT(text_modes[0].time_ms(), 4000.0);
}

// The buzz after the chase begins with the audible products 20 (2 x 10), 21 (3 x 7), 24, 27, 30:
// a run of tones nothing else plays.
std::vector<double> BuzzStarts(const TraceEvents& tones) {
  std::vector<EventTest> opening;
  for (const int frequency_hz : {20, 21, 24, 27, 30}) {
    opening.push_back([frequency_hz](const TraceEvent& tone) { return tone.IsTone(frequency_hz); });
  }
  std::vector<double> starts;
  for (const std::size_t start : RunsOf(tones, opening)) starts.push_back(tones[start].time_ms());
  return starts;
}

// Without a key the title hands over to the story, whose chase ends in the buzz, and the title
// comes again: its warble (302 Hz) plays in two passes with the buzz between them.
TEST(PresentationEndToEndTest, UnattendedRunReachesTheStoryAndTheTitleAgain) {
  GameRunOptions options = WithScript("# no keys\n");
  options.environment = {{"ZOOMLING_LIMIT_MS", "300000"}};
  const GameRunResult run = RunGame(options);
  ASSERT_EQ(run.exit_status, 4) << run.stderr_text;
  const TraceEvents tones = run.Events("tone");
  std::vector<double> warble_starts;
  double last_warble_ms = -1e9;
  for (const TraceEvent& tone : tones) {
    if (!tone.IsTone(302)) continue;
    if (tone.time_ms() - last_warble_ms > 10000.0) warble_starts.push_back(tone.time_ms());
    last_warble_ms = tone.time_ms();
  }
  const std::vector<double> buzz_starts = BuzzStarts(tones);
  ASSERT_GE(warble_starts.size(), 2u);
  ASSERT_GE(buzz_starts.size(), 1u);
  EXPECT_GT(buzz_starts[0], warble_starts[0]);
  EXPECT_LT(buzz_starts[0], warble_starts[1]);
  EXPECT_TRUE(run.Events("key").empty());
}

}  // namespace
}  // namespace zoomling::testing
