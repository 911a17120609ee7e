/*
 * Checks how TextFile reads and writes DOS text files, on real files in a scratch directory.
 * Reading covers line ends, Ctrl-Z, the 255-byte limit and missing files. Writing covers the rule
 * that the target changes only at Close, and that a failed or abandoned write leaves the old file
 * and no temporary one. The later tests bind a TestMachine first, because troubles are noted on
 * the bound machine and relative names resolve through its settings. Cases that need a lowered
 * limit or another user run in a forked child, so the test process keeps its own.
 */
#include "shell/platform/text_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/platform/dos.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/test_machine.h"

namespace zoomling {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so each starts with an empty directory of its own
// that goes when the test ends.
class TextFileTest : public ::testing::Test, public testing::ScratchDirectory {
 protected:
  // Reads exactly `count` lines, even past the end of the file, where ReadLn is expected to give
  // "". Each call overwrites in.txt, so one test can run many cases.
  std::vector<std::string> ReadLines(const std::string& bytes, int count) const {
    Put("in.txt", bytes);
    TextFile file;
    file.Reset(PathOf("in.txt"));
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back(file.ReadLn());
    file.Close();
    return lines;
  }
};

using Lines = std::vector<std::string>;

TEST_F(TextFileTest, ReadsDosLines) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  // Four reads a case, so the empty strings at the end also show that the end of the file holds.
  // In "\r\r\n\n" the first CR ends one empty line, CR LF ends another, and the LF left over is
  // the third line's only byte.
  const Case cases[] = {
      {"one\r\ntwo\r\n", {"one", "two", "", ""}},
      {"one\rtwo", {"one", "two", "", ""}},  // CR alone ends a line too
      {"a\nb\r\nc", {"a\nb", "c", "", ""}},  // a lone LF is a byte of the line
      {"one\r\n\r\nthree", {"one", "", "three", ""}},
      {"one\r\ntwo\x1Aignored\r\nlines\r\n", {"one", "two", "", ""}},  // Ctrl-Z ends the file
      {"\x1A\r\nmore", {"", "", "", ""}},
      {"x\r\n\x1A", {"x", "", "", ""}},
      {"\r\r\n\n", {"", "", "\n", ""}},
      {"", {"", "", "", ""}},
      {"\xB0\xDB\xFD\r\n", {"\xB0\xDB\xFD", "", "", ""}},  // bytes as they are
  };
  for (const Case& c : cases) EXPECT_EQ(ReadLines(c.bytes, 4), c.lines) << ::testing::PrintToString(c.bytes);
}

TEST_F(TextFileTest, KeepsTheFirst255BytesOfALongLineAndSkipsTheRest) {
  const std::string long_line = std::string(255, 'a') + std::string(100, 'b');
  // The 100 b's must be gone by the second read: were they kept, it would return them instead of
  // "next".
  EXPECT_EQ(ReadLines(long_line + "\r\nnext\r\n", 3), (Lines{std::string(255, 'a'), "next", ""}));
  // Ctrl-Z still ends the file when it comes in the part of a long line that is being skipped.
  EXPECT_EQ(ReadLines(std::string(300, 'c') + "\x1Anot read", 2), (Lines{std::string(255, 'c'), ""}));
}

TEST_F(TextFileTest, AMissingFileReadsAsEmpty) {
  TextFile file;
  file.Reset(PathOf("missing.txt"));
  EXPECT_EQ(file.ReadLn(), "");
  EXPECT_EQ(file.ReadLn(), "");
  file.Close();
  EXPECT_EQ(Entries(), Lines{}) << "reading creates nothing";
}

// The two Write calls and the bare WriteLn make a single line, and CR LF is added by WriteLn
// alone.
TEST_F(TextFileTest, WritesDosLinesThatAppearOnlyAtClose) {
  Put("zom.bat", "old content\r\n");
  TextFile file;
  file.Rewrite(PathOf("zom.bat"));
  file.Write("zoomer ");
  file.Write("50 2.00");
  file.WriteLn();
  file.WriteLn("\xFD second");
  EXPECT_EQ(Get("zom.bat"), "old content\r\n") << "the old file stands until Close";
  file.Close();
  EXPECT_EQ(Get("zom.bat"), "zoomer 50 2.00\r\n\xFD second\r\n");
  EXPECT_EQ(Entries(), Lines{"zom.bat"}) << "no temporary file is left";
}

TEST_F(TextFileTest, AFileNeverClosedLeavesTheOldOneAndNoTemporaryFile) {
  Put("kept.txt", "precious\r\n");
  {
    TextFile file;
    file.Rewrite(PathOf("kept.txt"));
    file.WriteLn("half");
  }
  EXPECT_EQ(Get("kept.txt"), "precious\r\n");
  {
    TextFile file;
    file.Rewrite(PathOf("kept.txt"));
    file.WriteLn("replaced by reading");
    // Reset drops the unfinished write and opens the old content, on the same object and without a
    // Close between.
    file.Reset(PathOf("kept.txt"));
    EXPECT_EQ(file.ReadLn(), "precious");
  }
  {
    TextFile file;
    file.Rewrite(PathOf("new.txt"));
    file.WriteLn("never closed");
  }
  EXPECT_EQ(Entries(), Lines{"kept.txt"});
}

// The second text is shorter than the first, so any bytes left from the first version would show
// after it.
TEST_F(TextFileTest, AFileCreatedAgainIsTruncated) {
  TextFile file;
  file.Rewrite(PathOf("out.txt"));
  file.WriteLn("a long first version");
  file.Close();
  file.Rewrite(PathOf("out.txt"));
  file.WriteLn("short");
  file.Close();
  EXPECT_EQ(Get("out.txt"), "short\r\n");
}

TEST_F(TextFileTest, ANewFileGetsTheUsualPermissionsAndAReplacedOneKeepsItsOwn) {
  Put("script.bat", "x");
  // 0750 differs from what a new file would get, so it survives only if the replacement takes over
  // the old file's mode.
  ASSERT_EQ(chmod(PathOf("script.bat").c_str(), 0750), 0);
  TextFile file;
  file.Rewrite(PathOf("script.bat"));
  file.Close();
  file.Rewrite(PathOf("fresh.txt"));
  file.Close();
  struct stat replaced {
  }, fresh{};
  ASSERT_EQ(stat(PathOf("script.bat").c_str(), &replaced), 0);
  ASSERT_EQ(stat(PathOf("fresh.txt").c_str(), &fresh), 0);
  EXPECT_EQ(replaced.st_mode & 07777, 0750u);
  // The mask can only be read by setting it, so it is set to 0 and put straight back. With a mask
  // of 022 the new file should be 0644.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(fresh.st_mode & 07777, 0666u & ~mask);
}

TEST_F(TextFileTest, AnUnwritablePlaceLosesNothingAndDoesNotCrash) {
  TextFile file;
  file.Rewrite(PathOf("no-such-directory/out.txt"));
  file.WriteLn("lost");
  file.Close();
  EXPECT_EQ(Entries(), Lines{});
  // The missing directory is checked before this, so a run as root still tests that half.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into a read-only directory";
  Put("old.txt", "old\r\n");
  // 0500 allows listing and entering the directory but not creating, renaming or removing a name
  // in it.
  ASSERT_EQ(chmod(path().c_str(), 0500), 0);
  file.Rewrite(PathOf("old.txt"));
  file.WriteLn("new");
  file.Close();
  ASSERT_EQ(chmod(path().c_str(), 0700), 0);
  EXPECT_EQ(Get("old.txt"), "old\r\n");
}

TEST_F(TextFileTest, AFullDiskKeepsTheOldFile) {
  // A child process that may write only 10 bytes to any file fails as on a full disk.
  Put("kept.txt", "old\r\n");
  // The size limit holds for a whole process and, once the hard limit is down, an ordinary user
  // cannot raise it again, so only a child takes it on.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit size_limit{10, 10};
    // Going over the limit raises SIGXFSZ, which kills the process by default. Ignored, it lets
    // the write fail with an error that TextFile has to handle.
    signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &size_limit);
    TextFile file;
    file.Rewrite(PathOf("kept.txt"));
    file.WriteLn(std::string(100000, 'x'));
    file.Close();
    // Leaves without unwinding into GoogleTest or running the fixture's destructor, which would
    // delete the directory the parent is about to check.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(Get("kept.txt"), "old\r\n");
  EXPECT_EQ(Entries(), Lines{"kept.txt"});
}

// What the program cannot read or write is noted for the run to report when it ends; a link's
// content is shown only when the player owns the file and the player or root owns the link.
TEST_F(TextFileTest, WhatCannotBeReadOrWrittenIsNotedForTheRun) {
  // An arbitrary user id that needs no account. Giving files away with chown takes root's rights,
  // so without them the test stops at the first ASSERT.
  constexpr uid_t kOtherUser = 4343;
  Put("own.diz", "mine\r\n");
  Put("theirs.diz", "their secret\r\n");
  ASSERT_EQ(chown(PathOf("theirs.diz").c_str(), kOtherUser, kOtherUser), 0);
  std::filesystem::create_symlink("own.diz", PathOf("own-link"));
  std::filesystem::create_symlink("theirs.diz", PathOf("link-to-theirs"));
  std::filesystem::create_symlink("own.diz", PathOf("their-link"));
  // lchown changes the link itself; chown would follow it and give away own.diz instead.
  ASSERT_EQ(lchown(PathOf("their-link").c_str(), kOtherUser, kOtherUser), 0);
  struct Case {
    const char* name;
    std::string first_line;
    std::string trouble;  // "" for none
  };
  const Case cases[] = {
      {"own-link", "mine", ""},
      {"missing.diz", "", ""},
      {"link-to-theirs", "", "is a symbolic link to a file of another user, which is not read"},
      {"their-link", "", "is a symbolic link to a file of another user, which is not read"},
  };
  for (const Case& c : cases) {
    // A fresh machine for each case starts with no troubles, so the count of one belongs to this
    // file alone.
    testing::TestMachine machine;
    TextFile file;
    file.Reset(PathOf(c.name));
    EXPECT_EQ(file.ReadLn(), c.first_line) << c.name;
    file.Close();
    if (c.trouble.empty()) {
      EXPECT_TRUE(machine.pc.file_troubles.empty()) << c.name;
    } else {
      ASSERT_EQ(machine.pc.file_troubles.size(), 1u) << c.name;
      EXPECT_EQ(machine.pc.file_troubles[0].reason, c.trouble);
      EXPECT_FALSE(machine.pc.file_troubles[0].output_lost);
    }
  }
  testing::TestMachine machine;
  TextFile file;
  // A failed write counts as lost output, unlike the refused reads above, and is noted with its
  // full path and the system's own words for the error.
  file.Rewrite(PathOf("no-such-directory/zom.bat"));
  file.WriteLn("zoomer 50 2.00");
  file.Close();
  ASSERT_EQ(machine.pc.file_troubles.size(), 1u);
  EXPECT_EQ(machine.pc.file_troubles[0].path, PathOf("no-such-directory/zom.bat"));
  EXPECT_EQ(machine.pc.file_troubles[0].reason, "No such file or directory");
  EXPECT_TRUE(machine.pc.file_troubles[0].output_lost);
}

// A folder the player may not read is said to be one, not taken for a missing file.
TEST_F(TextFileTest, AFolderThatCannotBeReadIsNotedAsSuch) {
  Put("file_id.diz", "shipped\r\n");
  // Only the owner may enter, so the other user id taken on in the child is stopped at the folder,
  // before the file itself.
  ASSERT_EQ(chmod(path().c_str(), 0700), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Changing the user in the child leaves the parent able to clean up. The exit status carries
    // the result back, since a failed EXPECT in the child would not reach the parent: 3 means the
    // user could not be changed, 1 that the trouble was not noted.
    if (seteuid(4242) != 0) _exit(3);
    testing::TestMachine machine;
    TextFile file;
    file.Reset(PathOf("file_id.diz"));
    const bool noted = file.ReadLn().empty() && machine.pc.file_troubles.size() == 1 &&
                       machine.pc.file_troubles[0].reason == "Permission denied";
    _exit(noted ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A host may keep DOS's current directory in a folder of its own: relative names are taken from
// it, absolute names stay as they are, and DOS still reports its own path.
TEST_F(TextFileTest, RelativeNamesAreTakenFromTheCurrentDirectoryOfDos) {
  testing::TestMachine machine;
  // Set after the machine is bound and before any file is opened, so both relative names below
  // land in the scratch directory.
  machine.pc.settings.current_directory = path().string();
  EXPECT_EQ(GetDir(), "C:\\ZOOMLING");
  Put("file_id.diz", "shipped\r\n");
  TextFile file;
  file.Reset("file_id.diz");
  EXPECT_EQ(file.ReadLn(), "shipped");
  file.Rewrite("zom.bat");
  file.WriteLn("zoomer 50 2.00");
  file.Close();
  EXPECT_EQ(Get("zom.bat"), "zoomer 50 2.00\r\n");
  // An absolute name reaches the file just written under its relative name, which shows that both
  // lead to the same place.
  file.Reset(PathOf("zom.bat"));
  EXPECT_EQ(file.ReadLn(), "zoomer 50 2.00");
  file.Close();
  EXPECT_EQ(DosPath("/elsewhere/zom.bat"), "/elsewhere/zom.bat");
}

}  // namespace
}  // namespace zoomling
