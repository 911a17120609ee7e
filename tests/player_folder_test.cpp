/*
 * Checks how the folder for the player's files is chosen, made and guarded, and how the program
 * finds its shipped files. FindPlayerFolder works out a path from environment variables alone,
 * PreparePlayerFolder then makes that folder and seeds it with file_id.diz, and
 * InstalledDataFolder tells from the program's path whether shipped files lie beside it. The tests
 * of the last two work on real files below a scratch directory, laid out by the fixture like an
 * install. Failures are expected as PlayerFolderError with a text for the player.
 */
#include "hosts/environment/player_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/file_contents.h"
#include "tests/support/scratch_directory.h"

namespace zoomling {
namespace {

namespace fs = std::filesystem;

class PlayerFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = scratch_.path();
    // Where an install into directory_ puts the shipped files, the program being in games/.
    data_ = (directory_ / "games" / ZOOMLING_DATA_FROM_PROGRAM).lexically_normal();
    fs::create_directories(data_);
    Put(data_ / "file_id.diz", "shipped\r\n");
  }
  // Binary mode keeps the bytes as given, line ends included. The stream is a temporary, so the
  // file is written and closed when the statement ends.
  static void Put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  static std::string Get(const fs::path& path) { return testing::ReadWholeFile(path); }

  testing::ScratchDirectory scratch_;
  fs::path directory_;
  fs::path data_;
};

// Looks the variables up in a map in place of the real environment. A missing name gives null and
// an empty value gives "", so the tests can tell unset from empty. The pointers point into the
// map, which outlives the call.
PlayerFolder Find(const std::map<std::string, std::string>& variables) {
  return FindPlayerFolder([&](const char* name) -> const char* {
    const auto found = variables.find(name);
    return found == variables.end() ? nullptr : found->second.c_str();
  });
}

TEST(FindPlayerFolderTest, FollowsXdgDataHomeAndFallsBackToHome) {
  struct Case {
    std::map<std::string, std::string> variables;
    std::string folder;
    bool notice;
  };
  // An empty XDG_DATA_HOME counts as unset and falls back to HOME without a notice, while a
  // relative one falls back with a notice.
  const Case cases[] = {
      {{{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/p"}}, "/data/zoomling", false},
      {{{"XDG_DATA_HOME", "/data"}}, "/data/zoomling", false},
      {{{"HOME", "/home/p"}}, "/home/p/.local/share/zoomling", false},
      {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/p"}}, "/home/p/.local/share/zoomling", false},
      // XDG: a relative path is ignored, and the player is told.
      {{{"XDG_DATA_HOME", "data"}, {"HOME", "/home/p"}}, "/home/p/.local/share/zoomling", true},
  };
  for (const Case& c : cases) {
    const PlayerFolder found = Find(c.variables);
    EXPECT_EQ(found.path, c.folder) << ::testing::PrintToString(c.variables);
    EXPECT_EQ(!found.notice.empty(), c.notice) << found.notice;
  }
  EXPECT_NE(Find({{"XDG_DATA_HOME", "data"}, {"HOME", "/home/p"}}).notice.find("XDG_DATA_HOME=\"data\""),
            std::string::npos);
}

TEST(FindPlayerFolderTest, WithoutAnAbsoluteFolderThereIsNone) {
  // An empty or relative HOME cannot serve as a fallback either, so the search ends in an error
  // and not in a folder relative to wherever the program was started.
  const std::map<std::string, std::string> cases[] = {
      {},
      {{"HOME", ""}},
      {{"HOME", "relative/home"}},
      {{"XDG_DATA_HOME", "relative"}, {"HOME", "also/relative"}},
  };
  for (const auto& variables : cases) {
    EXPECT_THROW(Find(variables), PlayerFolderError) << ::testing::PrintToString(variables);
  }
  try {
    // The value holds an escape sequence that would clear a terminal. The message must spell the
    // escape character out as \x1B, so that printing it shows the value and does not act on it.
    Find({{"XDG_DATA_HOME", "relative\x1B[2J"}});
    ADD_FAILURE() << "a folder without HOME";
  } catch (const PlayerFolderError& error) {
    EXPECT_EQ(std::string(error.what()),
              "no folder for the player's files: XDG_DATA_HOME=\"relative\\x1B[2J\" is not an absolute path, and "
              "HOME is not set");
  }
}

TEST_F(PlayerFolderTest, TheFirstStartMakesAPrivateFolderWithTheShippedDescription) {
  const fs::path folder = directory_ / "home" / ".local" / "share" / "zoomling";
  PreparePlayerFolder(folder, data_);
  EXPECT_EQ(Get(folder / "file_id.diz"), "shipped\r\n");
  // The folder and the missing parents made on the way to it, share and .local, are all open to
  // their owner alone.
  for (const fs::path& made : {folder, folder.parent_path(), folder.parent_path().parent_path()}) {
    struct stat status {};
    ASSERT_EQ(stat(made.c_str(), &status), 0) << made;
    EXPECT_EQ(status.st_mode & 0777, 0700u) << made;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "no temporary file is left";
}

// The description check judges what is there: a changed or removed file is not replaced behind its back.
TEST_F(PlayerFolderTest, AFolderThatIsThereIsLeftAsItIs) {
  const fs::path folder = directory_ / "zoomling";
  fs::create_directories(folder);
  // An empty folder counts as being there already, so it is not seeded: the shipped file is copied
  // only when the folder itself is made.
  PreparePlayerFolder(folder, data_);
  EXPECT_FALSE(fs::exists(folder / "file_id.diz"));
  Put(folder / "file_id.diz", "changed by the player");
  Put(folder / "zom.bat", "zoomer 30 1.50\r\n");
  PreparePlayerFolder(folder, data_);
  EXPECT_EQ(Get(folder / "file_id.diz"), "changed by the player");
  EXPECT_EQ(Get(folder / "zom.bat"), "zoomer 30 1.50\r\n");
}

// Another user's folder (HOME kept by su, a shared XDG_DATA_HOME) is theirs to plant links in.
TEST_F(PlayerFolderTest, AFolderOfAnotherUserIsRefusedAndNamed) {
  // Giving a file to another user takes the right to change owners, which on Linux normally means
  // root. Without it the ASSERTs in the cases below fail.
  constexpr uid_t kOtherUser = 4343;
  const fs::path folder = directory_ / "theirs";
  fs::create_directories(folder);
  fs::create_directories(directory_ / "mine");
  fs::create_symlink(directory_ / "mine", directory_ / "link-of-theirs");
  struct Case {
    fs::path path;
    std::function<void()> make_foreign;
  };
  const Case cases[] = {
      {folder, [&] { ASSERT_EQ(chown(folder.c_str(), kOtherUser, kOtherUser), 0); }},
      {directory_ / "link-of-theirs",
       [&] { ASSERT_EQ(lchown((directory_ / "link-of-theirs").c_str(), kOtherUser, kOtherUser), 0); }},
  };
  for (const Case& c : cases) {
    // The same path is accepted before its owner changes, so the refusal afterwards can only come
    // from the owner.
    EXPECT_NO_THROW(PreparePlayerFolder(c.path, data_)) << c.path;
    c.make_foreign();
    try {
      PreparePlayerFolder(c.path, data_);
      ADD_FAILURE() << c.path << " was taken";
    } catch (const PlayerFolderError& error) {
      EXPECT_EQ(std::string(error.what()), "the folder " + c.path.string() + " belongs to another user (uid 4343)");
    }
  }
}

TEST_F(PlayerFolderTest, AFolderThatCannotBeMadeSaysWhyAndLeavesNothing) {
  Put(directory_ / "home", "a file where a folder should be");
  // A folder cannot be made below a regular file, and the file in the way must keep its contents.
  EXPECT_THROW(PreparePlayerFolder(directory_ / "home" / "zoomling", data_), PlayerFolderError);
  EXPECT_EQ(Get(directory_ / "home"), "a file where a folder should be");

  // Without the shipped file there is nothing to seed with, and no folder is made.
  const fs::path folder = directory_ / "elsewhere" / "zoomling";
  EXPECT_THROW(PreparePlayerFolder(folder, directory_ / "no-data"), PlayerFolderError);
  // Looking at the parent and not just the folder shows that no part of the path is left behind.
  EXPECT_FALSE(fs::exists(directory_ / "elsewhere"));
}

TEST_F(PlayerFolderTest, AReadOnlyHomeSaysWhyAndLeavesNothing) {
  // Root is not held back by permission bits, so the folder would be made and the test would fail.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
  const fs::path home = directory_ / "home";
  fs::create_directories(home);
  // The home can be listed and entered but not written to, so making .local, the first missing
  // part, is what fails.
  fs::permissions(home, fs::perms::owner_read | fs::perms::owner_exec);
  try {
    PreparePlayerFolder(home / ".local" / "share" / "zoomling", data_);
    ADD_FAILURE() << "a folder was made in a read-only home";
  } catch (const PlayerFolderError& error) {
    EXPECT_NE(std::string(error.what()).find("Permission denied"), std::string::npos) << error.what();
  }
  fs::permissions(home, fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(home));
}

TEST_F(PlayerFolderTest, TheProgramRunsInstalledOnlyWhereTheShippedFileLiesBesideIt) {
  fs::create_directories(directory_ / "games");
  EXPECT_EQ(InstalledDataFolder(directory_ / "games" / "zoomer"), data_);
  // The program need not exist at the path given, as no zoomer file is made here. What counts is
  // whether the shipped file is found from there.
  EXPECT_EQ(InstalledDataFolder(directory_ / "build" / "shell" / "zoomer"), std::nullopt);
  // The data folder itself stays, so this shows that the file decides and not the folder.
  fs::remove(data_ / "file_id.diz");
  EXPECT_EQ(InstalledDataFolder(directory_ / "games" / "zoomer"), std::nullopt);
}

}  // namespace
}  // namespace zoomling
