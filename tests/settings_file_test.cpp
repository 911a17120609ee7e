// The player's settings file: read with its line numbers, changed in place keeping what the game
// does not know, never written over a line it could not read; and its place among the command
// line and the variables.
#include "hosts/window/settings_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "tests/support/game_run.h"
#include "tests/support/scratch_directory.h"

namespace zoomling::testing {
namespace {

class SettingsFileTest : public ::testing::Test {
 protected:
  // The name is the same at each call, so a second Put in one test replaces the file the first one
  // made.
  std::filesystem::path Put(const std::string& text) {
    scratch_.Put("zoomling.ini", text);
    return scratch_.path() / "zoomling.ini";
  }
  ScratchDirectory scratch_;
};

TEST_F(SettingsFileTest, AChangeKeepsCommentsUnknownKeysAndOrderAndReadsBack) {
  const std::filesystem::path path =
      Put("; my settings\n"
          "[zoomling]\n"
          "machine = 286   ; inline comment\n"
          "future_key = kept\n"
          "\n"
          "[elsewhere]\n"
          "x = 1\n");
  SettingsFile file = SettingsFile::Read(path);
  EXPECT_TRUE(file.problems().empty());
  ASSERT_NE(file.Find(kSettingsSection, "machine"), nullptr);
  EXPECT_EQ(file.Find(kSettingsSection, "machine")->value, "286");
  // Lines count from 1, comments and headers included: the comment is 1, the header 2, machine 3.
  EXPECT_EQ(file.Find(kSettingsSection, "machine")->line, 3u);
  // These calls cover the three places a setting can go. A known key is rewritten on its own line,
  // losing the inline comment with the old value; a new key goes after its section's last setting,
  // ahead of the blank line; a missing section is added at the end.
  file.Set(kSettingsSection, "machine", "486");
  file.Set(kSettingsSection, "volume", "30");
  file.Set("keys", "stop", "Space");
  std::string error;
  ASSERT_TRUE(file.Write(error)) << error;
  EXPECT_EQ(scratch_.Get("zoomling.ini"),
            "; my settings\n"
            "[zoomling]\n"
            "machine = 486\n"
            "future_key = kept\n"
            "volume = 30\n"
            "\n"
            "[elsewhere]\n"
            "x = 1\n"
            "\n"
            "[keys]\n"
            "stop = Space\n");
  const SettingsFile again = SettingsFile::Read(path);
  EXPECT_EQ(again.Find(kSettingsSection, "volume")->value, "30");
  EXPECT_EQ(again.Find("keys", "stop")->value, "Space");
  EXPECT_EQ(again.Find("elsewhere", "x")->value, "1");
}

// libinih reads an indented line after a setting as more of that setting's value: a new setting
// must neither land under an indented header that is no header nor take in the lines after it.
TEST_F(SettingsFileTest, ANewSettingReadsBackWhereIndentedLinesContinueValues) {
  // In the first text [zoomling] is part of the value of other, so Set has to make a real header.
  // In the third, "more" still belongs to k across the blank line and the comment; volume put
  // right after k would take "more" into its own value.
  for (const char* text :
       {"other = a\n   [zoomling]\n", "[zoomling]\n:\n   [x]\n", "[zoomling]\nk = 1\n\n  ; c\n  more\n"}) {
    SCOPED_TRACE(text);
    const std::filesystem::path path = Put(text);
    SettingsFile file = SettingsFile::Read(path);
    ASSERT_TRUE(file.problems().empty());
    // Counted before Set: exactly one more on reading back means that the new setting swallowed no
    // old one and split none in two.
    const std::size_t settings_before = file.entries().size();
    file.Set(kSettingsSection, "volume", "50");
    std::string error;
    ASSERT_TRUE(file.Write(error)) << error;
    const SettingsFile again = SettingsFile::Read(path);
    ASSERT_NE(again.Find(kSettingsSection, "volume"), nullptr);
    EXPECT_EQ(again.Find(kSettingsSection, "volume")->value, "50");
    EXPECT_EQ(again.entries().size(), settings_before + 1);
  }
}

TEST_F(SettingsFileTest, AMissingFileAndItsFolderAreMadeWhenWritten) {
  // Neither folder exists yet, and reading the missing file still gives an object that can be set
  // and written.
  SettingsFile file = SettingsFile::Read(scratch_.path() / "config" / "zoomling" / "zoomling.ini");
  file.Set(kSettingsSection, "machine", "pentium");
  std::string error;
  ASSERT_TRUE(file.Write(error)) << error;
  EXPECT_EQ(scratch_.Get("config/zoomling/zoomling.ini"), "[zoomling]\nmachine = pentium\n");
}

TEST_F(SettingsFileTest, BadLinesAreReportedWithTheDefaultAndTheFileIsNeverWrittenOverThem) {
  const std::string text =
      "[zoomling]\n"
      "machine = 8086\n"
      "this is not a setting\n"
      "volume = 30\n"
      "adapter = " +
      std::string(300, 'x') + "\n";
  const std::filesystem::path path = Put(text);
  SettingsFile file = SettingsFile::Read(path);
  CheckHostSettings(file);
  ASSERT_EQ(file.problems().size(), 3u);
  const std::string where = path.string() + " line ";
  EXPECT_EQ(file.problems()[0], where + "3: is not a setting (key = value), a [section] or a comment");
  EXPECT_EQ(file.problems()[1], where + "5: is longer than 198 characters");
  EXPECT_EQ(file.problems()[2],
            where + "2: machine=\"8086\" is not valid: expected 286, 386, 486 or pentium; the default 386 is used");
  // The good line still counts; the bad ones give nothing.
  const SettingLookup lookup = HostSettingsOf(file);
  EXPECT_EQ(lookup("ZOOMLING_VOLUME")->value, "30");
  EXPECT_FALSE(lookup("ZOOMLING_MACHINE"));
  EXPECT_FALSE(lookup("ZOOMLING_ADAPTER"));
  file.Set(kSettingsSection, "volume", "50");
  std::string error;
  EXPECT_FALSE(file.Write(error));
  EXPECT_NE(error.find("line 3"), std::string::npos) << error;
  EXPECT_EQ(scratch_.Get("zoomling.ini"), text);
}

TEST_F(SettingsFileTest, TheKeyMapIsWrittenAndReadBackAndABadLineKeepsTheActionsKeys) {
  KeyBindings keys;
  PadBindings pad;
  std::string why;
  // A swap: sound onto m first, then the freed s to the power F1.
  ASSERT_TRUE(keys.Bind(GameAction::kSound, "m", why)) << why;
  ASSERT_TRUE(keys.Bind(GameAction::kPower1, "s", why)) << why;
  ASSERT_TRUE(pad.Bind(GameAction::kEnd, PadButton::kEast, why)) << why;
  ASSERT_TRUE(pad.Bind(GameAction::kMode, PadButton::kStart, why)) << why;
  SettingsFile file = SettingsFile::Read(Put("[keys]\nthrust_up = w\n"));
  // The file's thrust_up = w is taken out, because keys still has the default there: only bindings
  // that differ from the defaults are written. Their order does not follow the Bind calls: power_1
  // comes before sound, mode before end.
  SetBindings(file, keys, pad);
  std::string error;
  ASSERT_TRUE(file.Write(error)) << error;
  EXPECT_EQ(scratch_.Get("zoomling.ini"), "[keys]\npower_1 = s\nsound = m\n\n[pad]\nmode = start\nend = east\n");
  SettingsFile again = SettingsFile::Read(file.path());
  // The file holds only the differences, so these must start from the defaults for the actions it
  // leaves out to compare equal.
  KeyBindings read_keys;
  PadBindings read_pad;
  ReadBindings(again, read_keys, read_pad);
  EXPECT_TRUE(again.problems().empty()) << again.problems().front();
  EXPECT_EQ(read_keys, keys);
  EXPECT_EQ(read_pad, pad);

  SettingsFile bad = SettingsFile::Read(Put("[keys]\nstop = Up\nwarp = x\nhelp = F11\n[pad]\nstop = north\n"));
  ReadBindings(bad, read_keys, read_pad);
  const std::string where = bad.path().string() + " line ";
  EXPECT_EQ(bad.problems(), (std::vector<std::string>{
                                where + "2: Up is in use: thrust up; the action keeps its own",
                                where + "3: \"warp\" is not an action of the game; the action keeps its own",
                                where + "4: F11 is the host's own; the action keeps its own",
                                where + "6: north is in use: help; the action keeps its own",
                            }));
}

TEST(SettingsPath, FollowsXdgAndIgnoresARelativeConfigHome) {
  const std::vector<std::tuple<const char*, const char*, std::string>> cases = {
      {"/xdg", "/home/me", "/xdg/zoomling/zoomling.ini"},
      {"relative", "/home/me", "/home/me/.config/zoomling/zoomling.ini"},
      {nullptr, "/home/me", "/home/me/.config/zoomling/zoomling.ini"},
      {nullptr, nullptr, ""},
  };
  for (const auto& [config_home, home, expected] : cases) {
    // The variables come in through a function, so the test does not depend on the environment it
    // runs in. A relative XDG_CONFIG_HOME counts as unset and HOME is used instead.
    const auto path = DefaultSettingsPath([&](const char* variable) {
      return std::string_view(variable) == "XDG_CONFIG_HOME" ? config_home
             : std::string_view(variable) == "HOME"          ? home
                                                             : nullptr;
    });
    EXPECT_EQ(path ? path->string() : "", expected);
  }
}

// The same run on the 286 whichever way it is asked for; the command line wins over a variable,
// a variable over the file, and the headless host reads no file it was not told of.
TEST(SettingsPrecedence, CommandLineThenVariableThenFileThenDefault) {
  // A player's own file, which the headless host must leave alone.
  const ScratchDirectory config;
  std::filesystem::create_directories(config.path() / "zoomling");
  config.Put("zoomling/zoomling.ini", "[zoomling]\nmachine = 286\n");
  // Plays the same script each time and gives back the trace, by which the runs are compared.
  // game.ini is laid down for every run but counts only when an argument or a variable names it.
  auto run = [](std::vector<std::string> arguments, std::vector<std::pair<std::string, std::string>> environment) {
    GameRunOptions options;
    options.arguments = std::move(arguments);
    options.environment = std::move(environment);
    options.script = PlayAShortMatch();
    options.files = {{"game.ini", "[zoomling]\nmachine = 286\n"}};
    const GameRunResult result = RunGame(options);
    EXPECT_EQ(result.exit_status, 0) << result.stderr_text;
    return result.ReadFile("trace.txt");
  };
  const std::string on_the_286 = run({"--machine=286"}, {});
  const std::string on_the_486 = run({"--machine=486"}, {});
  const std::string on_the_default = run({}, {});
  // If the machine left no mark on the trace, the comparisons below would hold whichever source
  // won; these two checks rule that out.
  ASSERT_NE(on_the_286, on_the_default);
  ASSERT_NE(on_the_486, on_the_default);
  EXPECT_EQ(run({"--settings=game.ini"}, {}), on_the_286);
  EXPECT_EQ(run({}, {{"ZOOMLING_SETTINGS", "game.ini"}}), on_the_286);
  EXPECT_EQ(run({"--settings=game.ini"}, {{"ZOOMLING_MACHINE", "486"}}), on_the_486);
  EXPECT_EQ(run({"--settings=game.ini", "--machine=486"}, {{"ZOOMLING_MACHINE", "pentium"}}), on_the_486);
  EXPECT_EQ(run({}, {{"XDG_CONFIG_HOME", config.path().string()}}), on_the_default);
}

TEST(SettingsPrecedence, ABadLineIsToldAndTheRunGoesOnWithTheDefault) {
  GameRunOptions options;
  options.arguments = {"--settings=game.ini"};
  options.files = {{"game.ini", "[zoomling]\nvolume = loud\n"}};
  options.script = "1000 quit\n";
  const GameRunResult run = RunGame(options);
  EXPECT_EQ(run.exit_status, 0) << run.stderr_text;
  // All of stderr is compared, so the problem must be told once and nothing else with it.
  EXPECT_EQ(run.stderr_text,
            "zoomer: game.ini line 2: volume=\"loud\" is not valid: expected a whole number from 0 to 100; the "
            "default 40 is used\n");
  EXPECT_EQ(run.ReadFile("game.ini"), "[zoomling]\nvolume = loud\n");
}

}  // namespace
}  // namespace zoomling::testing
