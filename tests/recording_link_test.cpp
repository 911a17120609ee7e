#include "hosts/script/recording_link.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <tuple>

#include "tests/support/flat_recording.h"
#include "tests/support/game_run.h"

namespace zoomling {
namespace {

using namespace std::string_literals;

using testing::Flatten;

constexpr Machine kMachines[] = {Machine::k286, Machine::k386, Machine::k486, Machine::kPentium};

// Sessions of every kind: with and without clock, machine and command line, every key code
// plain and extended, runs of one key (a held key's repeats), keystrokes of one moment, machine
// changes, pauses up to days, a quit at the end or not.
Script GeneratedSession(std::mt19937_64& random) {
  Script script;
  const auto chance = [&](int in) { return random() % static_cast<std::uint64_t>(in) == 0; };
  if (!chance(4)) script.start_time_of_day_us = random() % static_cast<std::uint64_t>(kMicrosecondsPerDay);
  if (!chance(4)) script.machine = kMachines[random() % 4];
  if (chance(3)) {
    auto& arguments = script.arguments.emplace();
    for (std::uint64_t count = random() % 3; count > 0; --count) arguments.push_back(std::to_string(random() % 1000));
  }
  std::uint64_t time_us = 0;
  Keystroke held{};
  for (std::uint64_t count = random() % 60; count > 0; --count) {
    const std::uint64_t pause = random() % 8;
    time_us += pause == 0 ? 0 : pause < 6 ? random() % 400000 : random() % (3 * kMicrosecondsPerDay);
    if (chance(10)) {
      script.machines.push_back(kMachines[random() % 4]);
      script.commands.push_back({.time_us = time_us, .action = ScriptAction::kMachine});
      continue;
    }
    ScriptCommand command{.time_us = time_us};
    for (std::uint64_t keys = 1 + random() % 3; keys > 0; --keys) {
      if (!chance(3)) held = {static_cast<std::uint8_t>(random() % 256), chance(3)};
      script.keystrokes.push_back(held);
      ++command.keystroke_count;
    }
    script.commands.push_back(command);
  }
  if (chance(2)) script.commands.push_back({.time_us = time_us + random() % 1000000, .action = ScriptAction::kQuit});
  return script;
}

TEST(RecordingLink, GeneratedSessionsComeBackAsTheyWent) {
  std::mt19937_64 random(24);
  for (int session = 0; session < 10000; ++session) {
    const Script recording = GeneratedSession(random);
    const std::string link = LinkOfRecording(recording);
    ASSERT_EQ(link.rfind("#r=", 0), 0u);
    ASSERT_EQ(Flatten(RecordingOfLink("https://example.org/zoomling/" + link)), Flatten(recording))
        << "session " << session << ": " << link;
  }
}

TEST(RecordingLink, ScriptsOfARecordingPackAsTheyRead) {
  const Script recording = ParseScript(
      "0 clock 07:30:15.25\n0 machine pentium\n0 arguments 30 1.5\n10.5 key y Up\n20 type \xC3\xA9t\n30 quit\n");
  EXPECT_EQ(Flatten(UnpackRecording(PackRecording(recording))), Flatten(recording));
  EXPECT_THROW(PackRecording(ParseScript("10 shot a.png\n")), ScriptError);
  // A machine chosen mid-run comes back in the script a saved recording is written as.
  const std::string text = std::string(kRecordingHeading) +
                           "0 clock 07:30:15.25\n0 machine 286\n10.500 key Right\n10.500 key Right\n"
                           "4000.000 machine pentium\n4000.000 key Right\n4033.333 key x\n";
  EXPECT_EQ(ScriptText(RecordingOfLink(LinkOfRecording(ParseScript(text)))), text);
}

std::string Packed(std::string_view after_tag) { return std::string(kRecordingTag) + std::string(after_tag); }

// Every way a link can be bad says what is wrong and gives no recording.
TEST(RecordingLink, BadLinksAreRefusedWithTheirReason) {
  const std::string good = LinkOfRecording(ParseScript("0 machine 486\n100 key Esc\n200 key Esc\n"));
  const struct {
    std::string link;
    std::string reason;
  } cases[] = {
      {"", "no \"#r=\""},
      {"https://example.org/zoomling/", "no \"#r=\""},
      {"#r=", "nothing follows"},
      {good.substr(0, good.size() - 6), "cut short"},
      {good.substr(0, 8), "cut short"},
      {good + "AAAA", "damaged"},
      {"#r=abc$def", "is not a letter"},
      {LinkOfPacked("XYZ\x01"), "another tag"},
      {LinkOfPacked(Packed("\x03")), "version 3 of the replay format"},
      {LinkOfPacked(Packed("\x01\x08\x00"s)), "something a recording does not"},
      {LinkOfPacked(Packed("\x01\x02\x03z80\x00"s)), "machine \"z80\""},
      {LinkOfPacked(Packed("\x01\x00\x01\x05\x85\x04"s)), "kind 517"},
      {LinkOfPacked(Packed("\x01\x00\x02\x05"s)), "cut short"},
      {LinkOfPacked(Packed("\x01\x00\x00!"s)), "bytes follow"},
      {LinkOfPacked(Packed("\x01\x01\xff\xff\xff\xff\xff\x0f\x00"s)), "not a time of day"},
      {LinkOfPacked(Packed("\x01\x00\x01\x05\x81\x04"s)), "kind 513"},
      // Version 2: the moments' bits, the kinds, the delta times' low bytes, next bytes and rests.
      {LinkOfPacked(Packed("\x02\x00\x01\x04\x05"s)), "moment"},
      {LinkOfPacked(Packed("\x02\x00\x01\x02"s)), "moment"},
      {LinkOfPacked(Packed("\x02\x00\x01\x00\x05\x00\x00\x00"s)), "moment"},
      {LinkOfPacked(Packed("\x02\x00\x01\x01\x85\x04"s)), "kind 517"},
      {LinkOfPacked(Packed("\x02\x00\x02\x00"s)), "cut short"},
      {LinkOfPacked(Packed("\x02\x00\x01\x00\x05\x01\x00\x80\x80\x80\x80\x80\x80\x80\x80\x01"s)), "virtual century"},
      {LinkOfPacked(Packed("\x02\x00\x00!"s)), "bytes follow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    try {
      RecordingOfLink(c.link);
      ADD_FAILURE() << "read as a recording";
    } catch (const LinkError& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    }
  }
}

// A game may be given a command line that no link holds: its recording gives no link, and a
// session logged with it unpacks to a LinkError (the window says so on F9), never to a link that
// every game refuses. 127 bytes, the blank before each word counted, still go.
TEST(RecordingLink, CommandLinesNoLinkHoldsGiveNoLink) {
  const struct {
    std::vector<std::string> arguments;
    std::string reason;
  } cases[] = {
      {{"30", ""}, "a word that no command line can"},
      {{"one word"}, "a word that no command line can"},
      {{"tab\tin"}, "a word that no command line can"},
      {{"nul\0in"s}, "a word that no command line can"},
      {{std::string(63, 'a'), std::string(63, 'b')}, "longer than DOS allows"},
      {{std::string(126, 'a')}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    Script recording;
    recording.arguments = c.arguments;
    recording.keystrokes.push_back({'y', false});
    recording.commands.push_back({.time_us = 100, .keystroke_count = 1});
    SessionLog log(std::nullopt, std::nullopt, c.arguments);
    log.AddKeystroke(100, {'y', false});
    if (c.reason.empty()) {
      EXPECT_EQ(Flatten(RecordingOfLink(LinkOfRecording(recording))), Flatten(recording));
      EXPECT_EQ(Flatten(UnpackRecording(log.Packed())), Flatten(recording));
      continue;
    }
    for (const auto& make : {std::function<void()>([&] { LinkOfRecording(recording); }),
                             std::function<void()>([&] { UnpackRecording(log.Packed()); })}) {
      try {
        make();
        ADD_FAILURE() << "made a recording";
      } catch (const LinkError& error) {
        EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
      }
    }
  }
}

// The links of every version (NAME.vN.link), each beside the recording it was made from
// (NAME.script): every later version reads them to the same recording.
TEST(RecordingLink, TheCorpusReadsAsItsRecordings) {
  const std::filesystem::path corpus = testing::SourceDir() / "tests" / "recording_links";
  int links = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (entry.path().extension() != ".link") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream link_file(entry.path());
    std::string link;
    std::getline(link_file, link);
    const std::string name = entry.path().filename().string();
    const std::filesystem::path script_path = corpus / (name.substr(0, name.find('.')) + ".script");
    EXPECT_EQ(Flatten(RecordingOfLink(link)), Flatten(ReadScriptFile(script_path.string())));
    ++links;
  }
  EXPECT_GT(links, 0) << "no links in " << corpus;
}

}  // namespace
}  // namespace zoomling
