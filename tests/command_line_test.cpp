// The launcher's command line: its options are taken off before the game sees its own numbers,
// and a bad option ends the run before it starts.
#include "hosts/environment/command_line.h"

#include <gtest/gtest.h>

#include "tests/support/game_run.h"

namespace zoomling::testing {
namespace {

// The values are keyed by environment variable, so the table also states which variable each
// option stands for.
struct ParseCase {
  std::vector<std::string> arguments;  // after the program's name
  std::map<std::string, std::string, std::less<>> values;
  std::vector<std::string> game_arguments;  // after the program's name
};

TEST(CommandLine, OptionsAreTakenOffAndTheGamesOwnArgumentsStayAsTheyAre) {
  // The options without a value still give one: --headless sets the host to "headless" and a bare
  // --fullscreen gives "1". A lone "--" is dropped and ends the options, so the --machine=286
  // after it goes to the game.
  const std::vector<ParseCase> cases = {
      {{"30", "1.5"}, {}, {"30", "1.5"}},
      {{"--machine=286", "30", "1.5"}, {{"ZOOMLING_MACHINE", "286"}}, {"30", "1.5"}},
      {{"30", "--adapter=ega", "1.5"}, {{"ZOOMLING_ADAPTER", "ega"}}, {"30", "1.5"}},
      {{"-5", "2"}, {}, {"-5", "2"}},  // a negative delay is the game's
      {{"--headless", "--fullscreen"}, {{"ZOOMLING_HOST", "headless"}, {"ZOOMLING_FULLSCREEN", "1"}}, {}},
      {{"--fullscreen=0"}, {{"ZOOMLING_FULLSCREEN", "0"}}, {}},
      {{"--volume=10", "--volume=20"}, {{"ZOOMLING_VOLUME", "20"}}, {}},  // the last one counts
      {{"--", "--machine=286"}, {}, {"--machine=286"}},
      {{"--video-height=720", "--limit-ms=5", "--clock=08:00:00.00"},
       {{"ZOOMLING_VIDEO_HEIGHT", "720"}, {"ZOOMLING_LIMIT_MS", "5"}, {"ZOOMLING_CLOCK", "08:00:00.00"}},
       {}},
  };
  for (const ParseCase& test : cases) {
    std::vector<std::string> arguments = {"zoomer"};
    arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
    const CommandLine line = ParseCommandLine(arguments);
    // The program's name stays in front of the game's arguments, as in an ordinary argument list.
    std::vector<std::string> expected_game = {"zoomer"};
    expected_game.insert(expected_game.end(), test.game_arguments.begin(), test.game_arguments.end());
    // A failure is labelled with the first argument after the program's name, so each row needs at
    // least one.
    EXPECT_EQ(line.values, test.values) << arguments[1];
    EXPECT_EQ(line.game_arguments, expected_game) << arguments[1];
  }
}

TEST(CommandLine, OptionsThatCannotBeTakenAreNamed) {
  // The message holds the part before the equals sign, as --help=me shows: it is reported as an
  // unknown --help.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"--nonsense", "unknown option --nonsense"},
      {"--machine", "--machine wants a value: --machine=NAME"},
      {"--headless=1", "--headless takes no value"},
      {"--help=me", "unknown option --help"},
  };
  for (const auto& [argument, message] : cases) {
    try {
      ParseCommandLine({"zoomer", argument});
      // Not fatal, so the remaining options are still tried after one was wrongly taken.
      ADD_FAILURE() << argument << " was taken";
    } catch (const CommandLineError& error) {
      // message is a std::string, so this compares the text and not two pointers.
      EXPECT_EQ(error.what(), message);
    }
  }
}

// Every variable of the host has an option, and the help shows each one.
TEST(CommandLine, TheHelpListsAnOptionForEveryVariable) {
  const std::string help = CommandLineHelp();
  // The names come without their ZOOMLING_ prefix. A variable added to the host needs a line here
  // as well as one in the help.
  for (const std::string variable : {"HOST", "MACHINE", "ADAPTER", "FULLSCREEN", "VOLUME", "RECORD", "SCRIPT", "TRACE",
                                     "WAV", "VIDEO", "VIDEO_HEIGHT", "CLOCK", "LIMIT_MS", "SETTINGS", "REPLAY"}) {
    std::string option = "--" + variable;
    // VIDEO_HEIGHT becomes --video-height: underscores turn into hyphens and letters into lower
    // case.
    for (char& letter : option) letter = letter == '_' ? '-' : static_cast<char>(std::tolower(letter));
    // The two spaces in front ask for the option as an entry of the list; a mention inside a
    // sentence does not count.
    EXPECT_NE(help.find("  " + option), std::string::npos) << option;
  }
  EXPECT_NE(help.find("--headless"), std::string::npos);
}

// Runs the game as a whole, where the tests above call the parser alone. Without a script or
// environment the run gets empty ones.
GameRunResult RunZoomer(std::vector<std::string> arguments, std::string script = "",
                        std::vector<std::pair<std::string, std::string>> environment = {}) {
  GameRunOptions options;
  options.arguments = std::move(arguments);
  options.script = std::move(script);
  options.environment = std::move(environment);
  return RunGame(options);
}

TEST(CommandLineRun, HelpAndVersionPrintAndEndAtOnceAndABadOptionEndsWithTheList) {
  for (const std::string option : {"--help", "--version"}) {
    const GameRunResult run = RunZoomer({option});
    EXPECT_EQ(run.exit_status, 0) << option << ": " << run.stderr_text;
    // The trace is what shows whether the game was started, as the exit status of 0 would look the
    // same either way.
    EXPECT_TRUE(run.trace.empty()) << option << ": the game started";
  }
  // The first is an unknown name, the other two are known options with values that cannot be used,
  // and all three must end alike with status 2.
  for (const std::string option : {"--nonsense", "--machine=8086", "--volume=loud"}) {
    const GameRunResult run = RunZoomer({option, "30", "1.5"});
    EXPECT_EQ(run.exit_status, 2) << option;
    // Looks for the option's name without its value. "--nonsense" has no equals sign, and substr
    // then takes the whole string.
    EXPECT_NE(run.stderr_text.find(option.substr(0, option.find('='))), std::string::npos) << run.stderr_text;
    EXPECT_NE(run.stderr_text.find("--machine=NAME"), std::string::npos) << option << ": no list";
    EXPECT_TRUE(run.trace.empty()) << option << ": the game started";
  }
}

// The option plays the same run as its variable would, on another machine than the default's,
// and the game's own numbers reach it as they were given.
TEST(CommandLineRun, TheMachineOptionPlaysAsItsVariableAndTheGamesNumbersReachIt) {
  const GameRunResult by_option = RunZoomer({"--machine=286", "30", "1.5"}, PlayAShortMatch());
  // Fatal, because the traces compared below mean nothing if this run did not finish.
  ASSERT_EQ(by_option.exit_status, 0) << by_option.stderr_text;
  // The batch file shows the numbers as the game took them, with the thrust written to two
  // decimals: 1.5 becomes 1.50.
  EXPECT_EQ(by_option.ReadFile("zom.bat"), "zoomer 30 1.50\r\n");
  const GameRunResult by_variable = RunZoomer({"30", "1.5"}, PlayAShortMatch(), {{"ZOOMLING_MACHINE", "286"}});
  EXPECT_EQ(by_option.ReadFile("trace.txt"), by_variable.ReadFile("trace.txt"));
  const GameRunResult on_the_default = RunZoomer({"30", "1.5"}, PlayAShortMatch());
  // Without this check the comparison above would also pass if both the option and the variable
  // were ignored.
  EXPECT_NE(by_option.ReadFile("trace.txt"), on_the_default.ReadFile("trace.txt"));
  // The option wins over the variable.
  const GameRunResult both =
      RunZoomer({"--machine=286", "30", "1.5"}, PlayAShortMatch(), {{"ZOOMLING_MACHINE", "486"}});
  // The variable asks for a 486 and the option for a 286; a trace equal to the first run's shows
  // which one was used.
  EXPECT_EQ(both.ReadFile("trace.txt"), by_option.ReadFile("trace.txt"));
}

}  // namespace
}  // namespace zoomling::testing
