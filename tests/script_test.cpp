/*
 * Parses scripts from strings and from files, then compares either the resulting Script or the
 * exact text of the ScriptError thrown. CodesByCommand and ErrorOf reduce these two outcomes to
 * plain values that a table of cases can hold. Later tests take the checks made on a script's
 * content: which commands a replay accepts, and which output paths stay below the current folder.
 * That folder belongs to the whole process, so the fixture for the path test changes it and puts
 * it back.
 */
#include "hosts/script/script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>

#include "shell/platform/time_units.h"
#include "tests/support/scratch_directory.h"

namespace zoomling {
namespace {

using Codes = std::vector<std::pair<int, bool>>;

// Each command's keystrokes, which the script keeps together in command order.
std::vector<Codes> CodesByCommand(const Script& script) {
  std::vector<Codes> by_command;
  // This index runs on across the commands: if the first has one keystroke and the second five,
  // the second takes numbers 1 to 5. A command without keystrokes still gets an empty entry, so
  // both lists share their indexes.
  std::size_t next = 0;
  for (const ScriptCommand& command : script.commands) {
    Codes& codes = by_command.emplace_back();
    for (std::uint32_t count = 0; count < command.keystroke_count; ++count, ++next) {
      codes.emplace_back(script.keystrokes[next].code, script.keystrokes[next].extended);
    }
  }
  return by_command;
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
  // The clock's last field is hundredths of a second, so .25 is 250000 microseconds.
  EXPECT_EQ(script.start_time_of_day_us,
            7 * kMicrosecondsPerHour + 30 * kMicrosecondsPerMinute + 15 * kMicrosecondsPerSecond + 250000);
  EXPECT_EQ(script.machine, Machine::kPentium);
  // The clock and machine lines set fields of the script and are not commands, which leaves two
  // key lines, type, shot, screen and quit.
  ASSERT_EQ(script.commands.size(), 6u);
  const auto& c = script.commands;
  const std::vector<Codes> codes = CodesByCommand(script);
  EXPECT_EQ(c[0].time_us, 0u);
  EXPECT_EQ(codes[0], (Codes{{'y', false}}));
  EXPECT_EQ(c[1].time_us, 250000u);
  // Keys without a character carry their scan code and the extended mark, such as 72 for Up, while
  // Ctrl+C is the plain code 3. The carriage return that ends this line must not become part of
  // the last key's name.
  EXPECT_EQ(codes[1], (Codes{{72, true}, {76, true}, {68, true}, {3, false}, {'?', false}}));
  EXPECT_EQ(c[2].time_us, 250500u);
  ASSERT_EQ(codes[2].size(), 8u);
  EXPECT_EQ(codes[2][2].first, ' ');
  EXPECT_EQ(c[3].action, ScriptAction::kShot);
  // Times are milliseconds with up to three decimals, kept as whole microseconds: 1000.125 becomes
  // 1000125. The next command has the same time, which is allowed, and keeps its place after this
  // one.
  EXPECT_EQ(c[3].time_us, 1000125u);
  EXPECT_EQ(c[4].action, ScriptAction::kScreen);
  ASSERT_EQ(script.files.size(), 2u);
  EXPECT_EQ(script.files[0].path, "pictures/title.png");
  // Blank lines and comments count too, so the number is the one an editor shows.
  EXPECT_EQ(script.files[0].line_number, 10);
  // A file name is the rest of the line, so it may hold spaces.
  EXPECT_EQ(script.files[1].path, "help page.txt");
  EXPECT_EQ(c[5].action, ScriptAction::kQuit);
  EXPECT_EQ(c[5].time_us, 5000000u);
}

TEST(Script, TypesTheRestOfTheLineAsCodePage437) {
  // One space ends the word type; the second belongs to the text, as does the one before the
  // line's end. Each UTF-8 sequence becomes a single code, so \xC3\xBC turns into 0x81.
  const Script script = ParseScript("0 type  Gr\xC3\xBC\xC3\x9F \xE2\x96\x88\xCF\x80 \n");  // "Grüß █π"
  std::vector<std::uint8_t> codes;
  for (const Keystroke& keystroke : script.keystrokes) {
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
    // Messages end with the line they are about, so only the beginning, as long as the expected
    // text, is compared.
    EXPECT_EQ(ErrorOf(c.text).substr(0, c.error.size()), c.error) << ::testing::PrintToString(c.text);
  }
}

TEST(Script, ErrorsShowTheWholeLineWithEveryControlByteEscaped) {
  // The length of 14 is given because the text holds a NUL byte, at which a plain C string would
  // end. Escaping keeps a terminal from obeying ESC [2J, which would clear it when the error is
  // printed.
  EXPECT_EQ(ErrorOf(std::string("5 key y\0z\x1B[2J\n", 14)),
            "line 1: no key is named \"y\\x00z\\x1B[2J\" (in \"5 key y\\x00z\\x1B[2J\")");
  // A tab separates words as a space does but is shown as \x09. The carriage return is gone from
  // the quoted line, while the two spaces before it remain.
  EXPECT_EQ(ErrorOf("0 key y\n7\t hop  \r\n"),
            "line 2: unknown command \"hop\" (key, type, shot, screen, clock, machine, arguments or quit) "
            "(in \"7\\x09 hop  \")");
}

TEST(Script, LinesAndScriptsHaveALimit) {
  // With the 7 bytes of "0 type " the line has 65543, over the limit of 65536. The comment line
  // below has exactly 65536, as its newline does not count.
  const std::string long_line = "0 type " + std::string(64 * 1024, 'x') + "\n";
  EXPECT_EQ(ErrorOf("0 key y\n" + long_line), "line 2: the line is longer than 65536 bytes");
  EXPECT_EQ(ErrorOf("#" + std::string(64 * 1024 - 1, 'c') + "\n"), "no error") << "a line of 65536 bytes is read";
  try {
    // This device delivers zero bytes without an end or a newline, so the limit has to apply while
    // the line is being read, not once it is complete.
    ReadScriptFile("/dev/zero");
    FAIL() << "an endless script was read";
  } catch (const ScriptError& error) {
    EXPECT_EQ(std::string(error.what()), "line 1: the line is longer than 65536 bytes");
  }
}

TEST(Script, AScriptBeyond256MiBEndsWithTheLineWhereItPassedThem) {
  // Fed through a FIFO, as a process would, in comment lines of 64 KiB.
  const testing::ScratchDirectory scratch;
  const auto path = scratch.path() / "fifo";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // By default SIGPIPE would end the whole test program when the reader closes the FIFO early.
  // Ignored, it leaves a failed write, which puts the stream in an error state and stops the loop.
  signal(SIGPIPE, SIG_IGN);  // the writer learns that its reader is gone from a failed write
  // Opening either end of a FIFO waits for the other, so the writer needs its own thread.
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
}

TEST(Script, AMissingFileIsAnErrorThatNamesIt) {
  try {
    ReadScriptFile("/nonexistent/script.txt");
    FAIL();
  } catch (const ScriptError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot read /nonexistent/script.txt: No such file or directory");
  }
  try {
    // On Linux a directory can be opened for reading and fails only at the read, yet the error has
    // to name it as a directory.
    ReadScriptFile("/");
    FAIL();
  } catch (const ScriptError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot read /: is a directory");
  }
  const testing::ScratchDirectory scratch;
  scratch.Put("script.txt", "0 key Enter\n");
  EXPECT_EQ(ReadScriptFile(scratch.PathOf("script.txt")).commands.size(), 1u);
}

// What a recording holds passes; a shot or a screen dump, which writes a file, is named by its line.
TEST(Script, AReplayTakesOnlyTheCommandsOfARecording) {
  EXPECT_NO_THROW(
      RequireRecordingCommands(ParseScript("0 clock 12:00:00.00\n0 machine 486\n10 key y Up\n20 type hi\n30 quit\n")));
  struct Case {
    const char* script;
    std::string error;
  };
  const Case cases[] = {
      {"0 key y\n10 shot /root/.bashrc\n",
       "line 2: a replay takes only the commands a recording holds (clock, machine, arguments, key, type and quit), "
       "not a "
       "shot or a screen dump of \"/root/.bashrc\""},
      {"0 key y\n# a comment\n10 screen ../../.ssh/authorized_keys\n20 shot a.png\n",
       "line 3: a replay takes only the commands a recording holds (clock, machine, arguments, key, type and quit), "
       "not a "
       "shot or a screen dump of \"../../.ssh/authorized_keys\""},
  };
  for (const Case& c : cases) {
    try {
      RequireRecordingCommands(ParseScript(c.script));
      // Reached only if nothing was thrown, in which case the script was wrongly accepted.
      ADD_FAILURE() << c.script;
    } catch (const ScriptError& error) {
      EXPECT_EQ(std::string(error.what()), c.error);
    }
  }
}

class ScriptFolder : public ::testing::Test, public testing::ScratchDirectory {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    // The paths under test are judged against the current folder, so it has to be the scratch
    // directory. TearDown leaves it again before the fixture, and the directory with it, is
    // destroyed.
    std::filesystem::current_path(path());
  }
  void TearDown() override { std::filesystem::current_path(previous_); }
  std::filesystem::path previous_;
};

TEST_F(ScriptFolder, AScriptsFilesStayBelowTheCurrentFolder) {
  namespace fs = std::filesystem;
  fs::create_directory("pictures");
  fs::create_symlink("pictures", "inside");
  fs::create_symlink("/tmp", "outside");
  fs::create_symlink("/root/.bashrc", "bashrc.png");
  // From inside pictures, the first .. is the current folder and the second its parent, so this
  // link leads outside although the path that names it does not.
  fs::create_symlink("../../elsewhere.png", "pictures/up.png");
  struct Case {
    std::string path;
    std::string why_not;  // "" when it may be written
  };
  // Most of these files do not exist, and the answer must not depend on that. A link is judged by
  // where it leads: inside stays within the folder, outside does not, and a link as the last part
  // of the path counts as well. The last name is given its length of 10 so that the part after the
  // NUL byte is kept.
  const Case cases[] = {
      {"a.png", ""},
      {"pictures/a.png", ""},
      {"./pictures/./a.png", ""},
      {"inside/a.png", ""},
      {"/tmp/a.png", "is an absolute path; a script's files go only below the current folder"},
      {"../a.png", "goes up a folder with \"..\"; a script's files go only below the current folder"},
      {"pictures/../../a.png", "goes up a folder with \"..\"; a script's files go only below the current folder"},
      {"outside/a.png", "leads out of the current folder through the symbolic link outside"},
      {"bashrc.png", "leads out of the current folder through the symbolic link bashrc.png"},
      {"pictures/up.png", "leads out of the current folder through the symbolic link pictures/up.png"},
      {std::string("a\0/../../x", 10), "holds a NUL byte, which no file name can"},
  };
  for (const Case& c : cases) EXPECT_EQ(WhyNotBelowCurrentFolder(c.path), c.why_not) << c.path;
}

}  // namespace
}  // namespace zoomling
