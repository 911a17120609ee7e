// `zoomer --verify` and `zoomer --replay` on the recordings of tests/recording_links: the outcome
// printed is the game's own, and a link plays to its recording's trace.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_run.h"

namespace zoomling::testing {
namespace {

std::filesystem::path Corpus(const std::string& name) { return SourceDir() / "tests" / "recording_links" / name; }

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

struct Verified {
  int exit_status = -1;
  std::string out;
};

// The program with these arguments (as the shell reads them): its status and stdout.
Verified Zoomer(const std::string& arguments) {
  const std::string command = std::string(ZOOMER_PATH) + " " + arguments + " 2>/dev/null";
  Verified verified;
  FILE* pipe = popen(command.c_str(), "r");
  char chunk[512];
  while (pipe != nullptr && std::fgets(chunk, sizeof chunk, pipe) != nullptr) verified.out += chunk;
  const int status = pipe != nullptr ? pclose(pipe) : -1;
  verified.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return verified;
}

Verified Verify(const std::string& link_or_file) { return Zoomer("--verify '" + link_or_file + "' --json"); }

// The value of "name" in the one-line JSON.
std::string Field(const std::string& json, const std::string& name) {
  const std::size_t at = json.find("\"" + name + "\": ");
  if (at == std::string::npos) return "";
  std::size_t start = at + name.size() + 4;
  if (json[start] == '"') ++start;
  return json.substr(start, json.find_first_of("\",}", start) - start);
}

// Each ending, and the game's own goodbye for it on the text screen after the match.
TEST(MatchVerify, TheOutcomeIsTheGamesOwn) {
  const struct {
    const char* recording;
    const char* verdict;
    const char* goodbye;
  } cases[] = {
      {"player_wins", "player wins", "You win!"},
      {"orb_wins", "orb wins", "Orb wins!"},
      {"tie", "tie", "It's a tie!"},
      {"esc_at_start", "left with Esc", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recording);
    const std::string script = Slurp(Corpus(std::string(c.recording) + ".script"));
    const Verified by_file = Verify(Corpus(std::string(c.recording) + ".script").string());
    ASSERT_EQ(by_file.exit_status, 0);
    for (const char* version : {".v1.link", ".v2.link"}) {
      EXPECT_EQ(Verify(Slurp(Corpus(std::string(c.recording) + version))).out, by_file.out) << version;
    }
    const std::string& json = by_file.out;
    EXPECT_EQ(Field(json, "verdict"), c.verdict) << json;
    // The goodbye's screen, once the game waits there for a key (where the recording runs out):
    // the thrusts it names are those verified.
    GameRunOptions to_the_end;
    to_the_end.script = script;
    const GameRunResult ended = RunGame(to_the_end);
    ASSERT_EQ(ended.exit_status, 3) << ended.stderr_text;
    GameRunOptions options;
    options.script = script + ScriptLine(ended.Events("exit").back().time_ms() + 1, "screen goodbye.txt");
    const GameRunResult run = RunGame(options);
    const std::string goodbye = run.ReadFile("goodbye.txt");
    EXPECT_NE(goodbye.find(c.goodbye), std::string::npos) << goodbye;
    EXPECT_NE(goodbye.find("= " + Field(json, "player_thrust") + "!"), std::string::npos) << goodbye;
    EXPECT_NE(goodbye.find("= " + Field(json, "orb_thrust") + "!"), std::string::npos) << goodbye;
    EXPECT_FALSE(Field(json, "machine").empty());
  }
}

TEST(MatchVerify, WhatCannotBeVerifiedIsNotAResult) {
  const struct {
    std::string link_or_file;
    int exit_status;
  } cases[] = {
      {Corpus("cut_short.script").string(), 1},
      {Corpus("missing.script").string(), 2},
      {"#r=eNqL8g1iZPwPBPwMABvoBQ", 2},
      {"#r=", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link_or_file);
    const Verified verified = Verify(c.link_or_file);
    EXPECT_EQ(verified.exit_status, c.exit_status);
    EXPECT_EQ(verified.out, "");
  }
}

// --verify and --replay take their link or file as --option=X or --option X, among the host's
// options; what they cannot take is refused before anything runs.
TEST(MatchVerify, TheOptionsTakeEitherSpelling) {
  const std::string file = Corpus("orb_wins.script").string();
  std::string link = Slurp(Corpus("orb_wins.v2.link"));
  link = "'" + link.substr(0, link.find('\n')) + "'";
  const Verified expected = Verify(file);
  ASSERT_EQ(expected.exit_status, 0);
  for (const std::string& arguments : {"--verify=" + file + " --json", "--json --verify " + file,
                                       "--headless --verify " + link + " --json", "--json --verify=" + link}) {
    SCOPED_TRACE(arguments);
    const Verified verified = Zoomer(arguments);
    EXPECT_EQ(verified.exit_status, 0);
    EXPECT_EQ(verified.out, expected.out);
  }
  for (const std::string& arguments :
       {std::string("--verify"), std::string("--replay="), std::string("--json"),
        "--replay " + file + " --verify " + file, "--verify " + file + " 30 1.5", "--replay=" + file + " -- 30"}) {
    SCOPED_TRACE(arguments);
    const Verified refused = Zoomer(arguments);
    EXPECT_EQ(refused.exit_status, 2);
    EXPECT_EQ(refused.out, "");
  }
}

// A link of every version and the recording it was made of play to the same trace, with either
// spelling of --replay.
TEST(MatchVerify, ALinkPlaysAsItsRecording) {
  for (const std::string name : {"esc_at_start", "tie", "orb_wins", "machine_change", "calm_match_1", "busy_match_1"}) {
    SCOPED_TRACE(name);
    GameRunOptions by_file;
    by_file.environment = {{"ZOOMLING_SCRIPT", ""}, {"ZOOMLING_REPLAY", Corpus(name + ".script").string()}};
    const GameRunResult recorded = RunGame(by_file);
    EXPECT_GT(recorded.trace.size(), 10u);
    for (const char* version : {".v1.link", ".v2.link"}) {
      if (!std::filesystem::exists(Corpus(name + version))) continue;
      std::string link = Slurp(Corpus(name + version));
      link.erase(link.find_last_not_of('\n') + 1);
      for (const std::vector<std::string>& arguments :
           {std::vector<std::string>{"--replay", link}, std::vector<std::string>{"--replay=" + link}}) {
        SCOPED_TRACE(arguments.front().substr(0, 9) + version);
        GameRunOptions by_link;
        by_link.arguments = arguments;
        by_link.environment = {{"ZOOMLING_SCRIPT", ""}};
        const GameRunResult linked = RunGame(by_link);
        EXPECT_EQ(linked.exit_status, recorded.exit_status) << linked.stderr_text;
        EXPECT_EQ(linked.trace, recorded.trace);
      }
    }
  }
}

}  // namespace
}  // namespace zoomling::testing
