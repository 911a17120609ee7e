// The start-up check of file_id.diz, driven as a user would: a missing or altered file, the offer
// to rebuild it, and the answers.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "shell/description_check.h"
#include "tests/support/game_run.h"

namespace zoomling::testing {
namespace {

// Joins the first count lines with the separator between them only, so the last line has no line
// end. The count must not exceed the number of description lines.
std::string ExpectedLines(int count, const std::string& separator = "\r\n") {
  std::string bytes;
  for (int line = 0; line < count; ++line) {
    bytes += descriptionLines[static_cast<std::size_t>(line)];
    if (line < count - 1) bytes += separator;
  }
  return bytes;
}

const std::string kExpectedFile = ExpectedLines(kDescriptionLineCount);

std::vector<std::string> ScreenRows(const std::string& dump) {
  std::vector<std::string> rows;
  std::istringstream lines(dump);
  for (std::string row; std::getline(lines, row);) rows.push_back(row);
  return rows;
}

// Starts the game with this file_id.diz (none for nullopt) and answers the rebuild offer, if any.
GameRunResult StartWith(const std::optional<std::string>& description, const std::string& answer = "n") {
  // The screen is dumped before the answer is typed, so alert.txt shows the offer still open.
  GameRunOptions options{.script = "2500 screen alert.txt\n3000 key " + answer + "\n3100 quit\n",
                         .ship_description_file = false};
  if (description) options.files = {{"file_id.diz", *description}};
  return RunGame(options);
}

// The check is judged by its effect: a run that records a graphics event got past it.
bool CheckPassed(const GameRunResult& run) { return !run.Events("graphics").empty(); }

TEST(DescriptionCheck, MissingFileIsReportedAndYesRebuildsIt) {
  GameRunResult run = StartWith(std::nullopt, "y");
  EXPECT_EQ(run.exit_status, 0) << run.stderr_text;
  // A rebuild does not let the same run go on; the game gets past the check only when started
  // again in that directory.
  EXPECT_FALSE(CheckPassed(run));
  const std::vector<std::string> rows = ScreenRows(run.ReadFile("alert.txt"));
  ASSERT_EQ(rows.size(), 25u);
  // Rows and offsets count from 0 here, so this is row 23, column 19 of the screen, and the
  // question begins at row 22, column 36.
  EXPECT_EQ(rows[22].find("System error: FILE_ID.DIZ bad or missing!"), 18u) << rows[22];
  EXPECT_EQ(rows[21].find("Rebuild?"), 35u) << rows[21];
  EXPECT_EQ(run.ReadFile("file_id.diz"), kExpectedFile);

  GameRunResult next = RunGame({.script = "500 quit\n", .ship_description_file = false, .directory = run.directory});
  EXPECT_TRUE(CheckPassed(next)) << next.stderr_text;
}

TEST(DescriptionCheck, AnyOtherAnswerLeavesTheDirectoryAlone) {
  for (const std::string answer : {"n", "Esc", "F1", "Enter"}) {
    GameRunResult run = StartWith(std::nullopt, answer);
    EXPECT_EQ(run.exit_status, 0) << answer << ": " << run.stderr_text;
    EXPECT_FALSE(run.HasFile("file_id.diz")) << answer;
  }
  // One byte is replaced and the length kept. With 47 bytes to a line and its CR LF, offset 100
  // falls in the third line.
  const std::string altered = kExpectedFile.substr(0, 100) + "X" + kExpectedFile.substr(101);
  GameRunResult run = StartWith(altered, "n");
  EXPECT_EQ(run.ReadFile("file_id.diz"), altered);
}

TEST(DescriptionCheck, FileVariantsPassOrFailAsTheyShould) {
  struct Case {
    const char* what;
    std::string contents;
    bool passes;
  };
  std::string trailing_space_removed = kExpectedFile;
  // Two lines make 45 + 2 + 45 = 92 bytes, so offset 90 is the byte just before the closing edge
  // at 91.
  trailing_space_removed.erase(ExpectedLines(2).size() - 2, 1);  // line 2 loses a byte before its edge
  // What counts is that the file begins with the ten lines joined by CR LF; in these cases
  // whatever follows the tenth makes no difference.
  const Case cases[] = {
      {"exact", kExpectedFile, true},
      {"CR LF after the tenth line", kExpectedFile + "\r\n", true},
      {"Ctrl-Z after", kExpectedFile + "\x1A", true},
      {"further lines", kExpectedFile + "\r\nmore\r\nand more\r\n", true},
      {"a byte missing", trailing_space_removed, false},
      {"LF line ends", ExpectedLines(kDescriptionLineCount, "\n"), false},
      {"five lines only", ExpectedLines(5), false},
  };
  for (const Case& c : cases) {
    GameRunResult run = StartWith(c.contents);
    EXPECT_EQ(CheckPassed(run), c.passes) << c.what;
    EXPECT_EQ(run.exit_status, 0) << c.what << ": " << run.stderr_text;
  }
}

}  // namespace
}  // namespace zoomling::testing

namespace zoomling::testing {
namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  // lstat reports on a link itself, where stat would follow it to its target.
  lstat(path.c_str(), &status);
  return status.st_mode;
}

TEST(DescriptionCheck, EveryKindOfFileAtThePathIsReadWithoutWaitingAndRebuiltAsItAllows) {
  const std::string good = ExpectedLines(kDescriptionLineCount);
  struct Case {
    const char* kind;
    std::function<void(const fs::path&)> prepare;
    bool passes;
    std::function<void(const fs::path&)> after_yes;  // what the rebuild left
    bool rebuild_lost = false;                       // the rebuild cannot write there: status 5
  };
  const Case cases[] = {
      {"a directory", [](const fs::path& d) { fs::create_directory(d / "file_id.diz"); }, false,
       [](const fs::path& d) { EXPECT_TRUE(fs::is_directory(d / "file_id.diz")); }, true},
      {"a FIFO", [](const fs::path& d) { mkfifo((d / "file_id.diz").c_str(), 0644); }, false,
       [](const fs::path& d) { EXPECT_TRUE(S_ISFIFO(ModeOf(d / "file_id.diz"))); }, true},
      {"a link to an endless device", [](const fs::path& d) { fs::create_symlink("/dev/zero", d / "file_id.diz"); },
       false,
       [](const fs::path& d) {
         // The rebuild writes through the link: link and device both survive, the run still ends
         // with status 0, and the next check fails because the device yields no description.
         EXPECT_TRUE(S_ISLNK(ModeOf(d / "file_id.diz")));
         EXPECT_TRUE(S_ISCHR(ModeOf("/dev/zero")));
       }},
      {"a link to the good file",
       [&](const fs::path& d) {
         std::ofstream(d / "real.diz", std::ios::binary) << good;
         fs::create_symlink("real.diz", d / "file_id.diz");
       },
       true, nullptr},
      {"a link to a file that is not there",
       [](const fs::path& d) { fs::create_symlink("real.diz", d / "file_id.diz"); }, false,
       [&](const fs::path& d) {
         EXPECT_TRUE(S_ISLNK(ModeOf(d / "file_id.diz")));
         // The rebuild creates the link's missing target. The mask strips the file type and leaves
         // the permission bits, setuid among them.
         EXPECT_EQ(ModeOf(d / "real.diz") & 07777, 0644u);
       }},
      {"a bad file of mode 000",
       [](const fs::path& d) {
         std::ofstream(d / "file_id.diz") << "bad";
         // Mode 000 must come back as 0600: the rebuild adds read and write for the owner and
         // nothing for anyone else.
         chmod((d / "file_id.diz").c_str(), 0);
       },
       false, [](const fs::path& d) { EXPECT_EQ(ModeOf(d / "file_id.diz") & 07777, 0600u); }},
      {"a bad file with setuid",
       [](const fs::path& d) {
         std::ofstream(d / "file_id.diz") << "bad";
         // The mode is set after writing, since a write can clear setuid. The rebuild must drop
         // that bit and keep the rest: 04755 becomes 0755.
         chmod((d / "file_id.diz").c_str(), 04755);
       },
       false, [](const fs::path& d) { EXPECT_EQ(ModeOf(d / "file_id.diz") & 07777, 0755u); }},
      {"a file of one line of 16 MiB",
       [](const fs::path& d) { std::ofstream(d / "file_id.diz") << std::string(16 << 20, 'x'); }, false, nullptr},
  };
  for (const Case& c : cases) {
    for (const std::string answer : {"n", "y"}) {
      // The wall limit catches a game that waits for a writer on the FIFO or tries to read
      // /dev/zero to an end that never comes.
      GameRunResult run = RunGame({.script = "2500 key " + answer + "\n3000 quit\n",
                                   .ship_description_file = false,
                                   .prepare = c.prepare,
                                   .wall_limit_s = 20});
      // Only a y can lose a rebuild. Status and message are both held to this value, so a message
      // after n fails too.
      const bool lost = answer == "y" && c.rebuild_lost;
      EXPECT_EQ(run.exit_status, lost ? 5 : 0) << c.kind << ": " << run.stderr_text;
      EXPECT_EQ(run.stderr_text.find("zoomer: cannot write ") != std::string::npos, lost) << run.stderr_text;
      EXPECT_EQ(CheckPassed(run), c.passes) << c.kind;
      // A null after_yes leaves out both the look at the result and the second run.
      if (answer == "y" && c.after_yes) {
        c.after_yes(run.directory);
        GameRunResult next =
            RunGame({.script = "500 quit\n", .ship_description_file = false, .directory = run.directory});
        // is_regular_file follows links: the once dangling link now counts as a file and must
        // pass, while the directory, the FIFO and the link to /dev/zero must still fail.
        const bool rebuilt_in_place = fs::is_regular_file(run.directory / "file_id.diz");
        EXPECT_EQ(CheckPassed(next), rebuilt_in_place) << c.kind << ": the rebuilt file passes";
      }
    }
  }
}

}  // namespace
}  // namespace zoomling::testing
