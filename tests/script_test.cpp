#include "hosts/script/script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>

#include "shell/platform/time_units.h"

namespace zoomling {
namespace {

using Codes = std::vector<std::pair<int, bool>>;

Codes CodesOf(const std::vector<Keystroke>& keystrokes) {
  Codes codes;
  for (const Keystroke& keystroke : keystrokes) codes.emplace_back(keystroke.code, keystroke.extended);
  return codes;
}

std::string ErrorOf(std::string_view text) {
  try {
    ParseScript(text);
  } catch (const ScriptError& error) {
    return error.what();
  }
  return "no error";
}

TEST(Script, ReadsEveryCommandInTimeOrder) {
  const Script script = ParseScript(
      "# a comment\n"
      "0 clock 07:30:15.25\n"
      "0 machine pentium\n"
      "\n"
      "   \t\n"
      "  # an indented comment\n"
      "0 key y\n"
      "250 key Up KP5   F10 Ctrl+C ?\r\n"
      "250.5 type hi there\n"
      "1000.125 shot pictures/title.png\n"
      "1000.125 screen help page.txt\n"
      "5000 quit\n");
  EXPECT_EQ(script.start_time_of_day_us,
            7 * kMicrosecondsPerHour + 30 * kMicrosecondsPerMinute + 15 * kMicrosecondsPerSecond + 250000);
  EXPECT_EQ(script.machine, Machine::kPentium);
  ASSERT_EQ(script.commands.size(), 6u);
  const auto& c = script.commands;
  EXPECT_EQ(c[0].time_us, 0u);
  EXPECT_EQ(CodesOf(c[0].keystrokes), (Codes{{'y', false}}));
  EXPECT_EQ(c[1].time_us, 250000u);
  EXPECT_EQ(CodesOf(c[1].keystrokes), (Codes{{72, true}, {76, true}, {68, true}, {3, false}, {'?', false}}));
  EXPECT_EQ(c[2].time_us, 250500u);
  EXPECT_EQ(c[2].keystrokes.size(), 8u);
  EXPECT_EQ(c[2].keystrokes[2].code, ' ');
  EXPECT_EQ(c[3].action, ScriptAction::kShot);
  EXPECT_EQ(c[3].time_us, 1000125u);
  EXPECT_EQ(c[3].path, "pictures/title.png");
  EXPECT_EQ(c[4].action, ScriptAction::kScreen);
  EXPECT_EQ(c[4].path, "help page.txt");
  EXPECT_EQ(c[5].action, ScriptAction::kQuit);
  EXPECT_EQ(c[5].time_us, 5000000u);
}

TEST(Script, TypesTheRestOfTheLineAsCodePage437) {
  const Script script = ParseScript("0 type  Gr\xC3\xBC\xC3\x9F \xE2\x96\x88\xCF\x80 \n");  // "Grüß █π"
  std::vector<std::uint8_t> codes;
  for (const Keystroke& keystroke : script.commands[0].keystrokes) {
    EXPECT_FALSE(keystroke.extended);
    codes.push_back(keystroke.code);
  }
  EXPECT_EQ(codes, (std::vector<std::uint8_t>{' ', 'G', 'r', 0x81, 0xE1, ' ', 0xDB, 0xE3, ' '}));
}

TEST(Script, WithoutCommandsHasNoKeystrokesAndNoClock) {
  const Script script = ParseScript("# nothing\n\n");
  EXPECT_TRUE(script.commands.empty());
  EXPECT_FALSE(script.start_time_of_day_us);
  EXPECT_TRUE(ParseScript("").commands.empty());
}

TEST(Script, ErrorsNameTheLineAndWhatIsWrong) {
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"10 key y\n# ok\n5 key n\n", "line 3: time 5 is earlier than the line before"},
      {"abc key y\n", "line 1: \"abc\" is not a time in milliseconds (such as 250 or 1234.5)"},
      {"-5 key y\n", "line 1: \"-5\" is not a time"},
      {"1.2345 key y\n", "line 1: \"1.2345\" is not a time"},
      {"1. key y\n", "line 1: \"1.\" is not a time"},
      {".5 key y\n", "line 1: \".5\" is not a time"},
      {"99999999999999999999999 key y\n", "line 1: \"99999999999999999999999\" is not a time"},
      {"100\n", "line 1: a command must follow the time"},
      {"100 press y\n", "line 1: unknown command \"press\""},
      {"100 key\n", "line 1: key needs at least one key name"},
      {"100 key y Escape\n", "line 1: no key is named \"Escape\""},
      {"100 type\n", "line 1: type needs some text"},
      {"100 type \xE2\x82\xAC\n", "line 1: the character U+20AC has no code page 437 key"},
      {"100 type \xC3\n", "line 1: the text of type is not UTF-8"},
      {"100 type \xC0\xAF\n", "line 1: the text of type is not UTF-8"},  // an overlong '/'
      {"100 shot\n", "line 1: shot needs a file name"},
      {"100 screen   \n", "line 1: screen needs a file name"},
      {"0 quit now\n", "line 1: quit takes nothing after it"},
      {"\n\n10 clock 12:00:00.00\n", "line 3: clock is only allowed at time 0"},
      {"0 clock 24:00:00.00\n", "line 1: clock needs a time of day HH:MM:SS.cc"},
      {"0 clock 12:00\n", "line 1: clock needs a time of day"},
      {"0 clock 12:00:00.00\n0 clock 13:00:00.00\n", "line 2: the clock is set twice"},
      {"5 machine 8086\n", "line 1: machine needs one of"},
      {"0 machine 586\n", "line 1: machine needs one of 286, 386, 486 or pentium"},
      {"0 machine 286\n0 machine 486\n", "line 2: the machine is set twice"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf(c.text).substr(0, c.error.size()), c.error) << ::testing::PrintToString(c.text);
  }
}

TEST(Script, ErrorsShowTheWholeLineWithEveryControlByteEscaped) {
  EXPECT_EQ(ErrorOf(std::string("5 key y\0z\x1B[2J\n", 14)),
            "line 1: no key is named \"y\\x00z\\x1B[2J\" (in \"5 key y\\x00z\\x1B[2J\")");
  EXPECT_EQ(ErrorOf("0 key y\n7\t hop  \r\n"),
            "line 2: unknown command \"hop\" (key, type, shot, screen, clock, machine or quit) "
            "(in \"7\\x09 hop  \")");
}

TEST(Script, LinesAndScriptsHaveALimit) {
  const std::string long_line = "0 type " + std::string(64 * 1024, 'x') + "\n";
  EXPECT_EQ(ErrorOf("0 key y\n" + long_line), "line 2: the line is longer than 65536 bytes");
  EXPECT_EQ(ErrorOf("#" + std::string(64 * 1024 - 1, 'c') + "\n"), "no error") << "a line of 65536 bytes is read";
  try {
    ReadScriptFile("/dev/zero");
    FAIL() << "an endless script was read";
  } catch (const ScriptError& error) {
    EXPECT_EQ(std::string(error.what()), "line 1: the line is longer than 65536 bytes");
  }
}

TEST(Script, AScriptBeyond256MiBEndsWithTheLineWhereItPassedThem) {
  // Fed through a FIFO, as a process would, in comment lines of 64 KiB.
  const auto path = std::filesystem::temp_directory_path() / ("zoomling-script-fifo-" + std::to_string(getpid()));
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  signal(SIGPIPE, SIG_IGN);  // the writer learns that its reader is gone from a failed write
  auto writer = std::async(std::launch::async, [&] {
    const std::string line = "#" + std::string(64 * 1024 - 2, 'c') + "\n";
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 4200 && out; ++i) out << line;
  });
  try {
    ReadScriptFile(path.string());
    FAIL() << "a script beyond the limit was read";
  } catch (const ScriptError& error) {
    EXPECT_EQ(std::string(error.what()), "line 4097: the script goes on past 256 MiB");
  }
  writer.wait();
  std::filesystem::remove(path);
}

TEST(Script, AMissingFileIsAnErrorThatNamesIt) {
  try {
    ReadScriptFile("/nonexistent/script.txt");
    FAIL();
  } catch (const ScriptError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot read /nonexistent/script.txt: No such file or directory");
  }
  try {
    ReadScriptFile("/");
    FAIL();
  } catch (const ScriptError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot read /: is a directory");
  }
  const auto path = std::filesystem::temp_directory_path() / "zoomling-script-test.txt";
  std::ofstream(path) << "0 key Enter\n";
  EXPECT_EQ(ReadScriptFile(path.string()).commands.size(), 1u);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace zoomling
