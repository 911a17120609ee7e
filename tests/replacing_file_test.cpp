// The one writer of output files, against whatever stands at the path.
#include "base/replacing_file.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_directory.h"

namespace zoomling {
namespace {

namespace fs = std::filesystem;

// Each test works on names relative to a scratch directory, and PathOf turns such a name into a
// full path.
class ReplacingFileTest : public ::testing::Test, public testing::ScratchDirectory {
 protected:
  // New files take their mode from the umask, so a known one makes the expected 0644 exact: 0666
  // without the bits of 0022. The umask belongs to the whole process, hence the restore in
  // TearDown.
  void SetUp() override { mask_ = umask(0022); }
  void TearDown() override { umask(mask_); }

  // The whole st_mode comes back, file type included, so callers mask with 07777 to compare
  // permissions or use S_ISLNK and its like. lstat reports a link itself, not what it leads to. If
  // it fails, the expectation is recorded and the zeroed status yields 0.
  mode_t ModeOf(const std::string& name) const {
    struct stat status {};
    EXPECT_EQ(lstat(PathOf(name).c_str(), &status), 0) << name;
    return status.st_mode;
  }
  mode_t mask_ = 0;
};

// Writes "new" to path and commits it; the error when either step fails.
std::string WriteNew(const std::string& path) {
  ReplacingFile file;
  // The prefix records which of the two steps failed, so a case can tell a refusal up front from a
  // write that went wrong later. After a failed Create the stream is not touched.
  if (!file.Create(path)) return "create: " + file.error();
  // The result is not looked at here: stdio buffers three bytes, so a full device shows its error
  // when Commit flushes them, as the /dev/full case expects.
  std::fputs("new", file.stream());
  return file.Commit() ? "" : "commit: " + file.error();
}

TEST_F(ReplacingFileTest, EachKindOfPathGetsItsOwnTreatment) {
  struct Case {
    const char* kind;
    std::function<void()> set_up;
    // A std::string because one case holds a NUL byte: built with its length of 8, it keeps all of
    // "cut\0.txt", where a C string would end after "cut".
    std::string written;  // the path written to, in the directory
    std::string error;    // "" for success
    std::function<void()> check;
  };
  // The cases share one directory and run in this order, so each uses names of its own. The names
  // of NAME_MAX bytes matter because a temporary named by adding to the target's name would be too
  // long to create.
  const Case cases[] = {
      {"nothing there yet", [] {}, "fresh.txt", "",
       [&] {
         EXPECT_EQ(Get("fresh.txt"), "new");
         EXPECT_EQ(ModeOf("fresh.txt") & 07777, 0644u);
       }},
      {"a regular file keeps its permissions, without setuid, setgid or sticky",
       [&] {
         Put("old.txt", "old");
         // The leading 7 sets setuid, setgid and sticky together; of 07751 only 0751 may reach the
         // new file.
         chmod(PathOf("old.txt").c_str(), 07751);
       },
       "old.txt", "",
       [&] {
         EXPECT_EQ(Get("old.txt"), "new");
         EXPECT_EQ(ModeOf("old.txt") & 07777, 0751u);
       }},
      {"a regular file of mode 000 stays readable and writable by its owner",
       [&] {
         Put("locked.txt", "old");
         // With no permission bits at all the replacement still gets read and write for its owner,
         // so 0 becomes 0600.
         chmod(PathOf("locked.txt").c_str(), 0);
       },
       "locked.txt", "", [&] { EXPECT_EQ(ModeOf("locked.txt") & 07777, 0600u); }},
      {"a symbolic link: its target is replaced and the link stays",
       [&] {
         Put("target.txt", "old");
         // The mode is taken from the file the link leads to, and setuid is dropped on this way
         // too: 04640 becomes 0640.
         chmod(PathOf("target.txt").c_str(), 04640);
         fs::create_symlink("target.txt", PathOf("link.txt"));
       },
       "link.txt", "",
       [&] {
         EXPECT_TRUE(S_ISLNK(ModeOf("link.txt")));
         EXPECT_EQ(Get("target.txt"), "new");
         EXPECT_EQ(ModeOf("target.txt") & 07777, 0640u);
       }},
      {"a link to a file still to be made: made where it points",
       [&] {
         fs::create_directory(PathOf("sub"));
         // A relative link target counts from the folder of the link, so the new file belongs in
         // sub and the link must still be a link afterwards.
         fs::create_symlink("sub/later.txt", PathOf("dangling.txt"));
       },
       "dangling.txt", "",
       [&] {
         EXPECT_TRUE(S_ISLNK(ModeOf("dangling.txt")));
         EXPECT_EQ(Get("sub/later.txt"), "new");
       }},
      {"a character device is written in place", [&] { fs::create_symlink("/dev/null", PathOf("null")); }, "null", "",
       [&] {
         EXPECT_TRUE(S_ISLNK(ModeOf("null")));
         struct stat device {};
         // stat follows links, unlike ModeOf, so this looks at the device itself: a rename over it
         // would have left a regular file there.
         EXPECT_EQ(stat("/dev/null", &device), 0);
         EXPECT_TRUE(S_ISCHR(device.st_mode));
       }},
      {"a full device reports the write that failed", [&] { fs::create_symlink("/dev/full", PathOf("full")); }, "full",
       "commit: No space left on device", [] {}},
      {"a FIFO that nothing reads is refused at once", [&] { mkfifo(PathOf("fifo").c_str(), 0644); }, "fifo",
       "create: is a FIFO that nothing reads", [&] { EXPECT_TRUE(S_ISFIFO(ModeOf("fifo"))); }},
      {"a directory is refused", [&] { fs::create_directory(PathOf("dir")); }, "dir", "create: is a directory",
       [&] { EXPECT_TRUE(fs::is_directory(PathOf("dir"))); }},
      {"a link to a directory is refused",
       [&] {
         fs::create_directory(PathOf("dir2"));
         fs::create_symlink("dir2", PathOf("dirlink"));
       },
       "dirlink", "create: is a directory", [] {}},
      {"a loop of links is refused",
       [&] {
         // A link may be made before its target exists, which is how the two can point at each
         // other. Following them ends in ELOOP, whose text is the error expected.
         fs::create_symlink("loop2", PathOf("loop1"));
         fs::create_symlink("loop1", PathOf("loop2"));
       },
       "loop1", "create: Too many levels of symbolic links", [] {}},
      {"a missing directory", [] {}, "no/such/file.txt", "create: No such file or directory", [] {}},
      {"a name that holds a NUL byte is refused, not cut short", [] {}, std::string("cut\0.txt", 8),
       "create: holds a NUL byte, which no file name can", [&] { EXPECT_FALSE(fs::exists(PathOf("cut"))); }},
      {"a name of NAME_MAX bytes", [] {}, std::string(NAME_MAX - 4, 'n') + ".txt", "",
       [&] { EXPECT_EQ(Get(std::string(NAME_MAX - 4, 'n') + ".txt"), "new"); }},
      {"a link to a name of NAME_MAX bytes",
       [&] { fs::create_symlink(std::string(NAME_MAX, 'm'), PathOf("long-link")); }, "long-link", "",
       [&] { EXPECT_EQ(Get(std::string(NAME_MAX, 'm')), "new"); }},
  };
  for (const Case& c : cases) {
    c.set_up();
    EXPECT_EQ(WriteNew(PathOf(c.written)), c.error) << c.kind;
    c.check();
  }
  // Checked once after all the cases, refused ones included: temporaries have names that start
  // with a dot, and no case makes such a name itself.
  for (const std::string& name : Entries()) EXPECT_FALSE(name.starts_with(".")) << name << " left behind";
}

TEST_F(ReplacingFileTest, AFifoWithAReaderIsWrittenInPlace) {
  ASSERT_EQ(mkfifo(PathOf("fifo").c_str(), 0644), 0);
  std::promise<void> opened;
  // Opening a FIFO for reading blocks until a writer opens it, so the reader needs a thread of its
  // own. Reading up to the end of the file finishes when the writer closes its end, which makes
  // the result exactly what was written.
  auto reader = std::async(std::launch::async, [&] {
    std::ifstream in(PathOf("fifo"), std::ios::binary);
    opened.set_value();
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  });
  // The reader opens the FIFO as soon as a writer does; a writer waits for no one.
  std::string error;
  // Until the reader's thread has reached its open, Create refuses the FIFO. That one error is
  // tried again after a millisecond, up to 1000 times; success or another error ends the loop at
  // once and is judged below.
  for (int attempt = 0; attempt < 1000 && (error = WriteNew(PathOf("fifo"))) == "create: is a FIFO that nothing reads";
       ++attempt) {
    usleep(1000);
  }
  EXPECT_EQ(error, "");
  EXPECT_EQ(reader.get(), "new");
  EXPECT_TRUE(S_ISFIFO(ModeOf("fifo")));
}

TEST_F(ReplacingFileTest, ABlockDeviceIsNeverReplaced) {
  // Making a device node takes privileges that an ordinary user lacks, so the test is skipped
  // there instead of failing.
  if (mknod(PathOf("disk").c_str(), S_IFBLK | 0600, makedev(7, 200)) != 0) GTEST_SKIP() << "no right to make a node";
  EXPECT_EQ(WriteNew(PathOf("disk")), "create: is a block device, which is never written to");
  // The check made before a run gives the same reason as Create; "create: " above is added by
  // WriteNew.
  EXPECT_EQ(CheckOutputPath(PathOf("disk")), "is a block device, which is never written to");
  EXPECT_TRUE(S_ISBLK(ModeOf("disk")));
}

TEST_F(ReplacingFileTest, TheTemporaryIsHiddenNamedAfterItsTargetAndStaleOnesGoAtTheNextStart) {
  // A child that has ended stands for a run killed mid-write; this process is one still running.
  const pid_t ended = fork();
  // _exit ends the child without running the exit handlers or flushing the stdio buffers it copied
  // from the test program.
  if (ended == 0) _exit(0);
  // Until it is waited for, an ended child remains as a zombie and its process number still counts
  // as in use.
  waitpid(ended, nullptr, 0);
  const std::string stale = ".out.txt.zoomling-" + std::to_string(ended) + "-AbCdEf";
  // The parent's number stands for a live writer. This process's own number would not do, because
  // the count of names with own_prefix below must find just the temporary that Create makes.
  const std::string live = ".out.txt.zoomling-" + std::to_string(getppid()) + "-AbCdEf";
  const std::string other = ".other.txt.zoomling-" + std::to_string(ended) + "-AbCdEf";
  for (const std::string& name : {stale, live, other}) Put(name, "left");

  ReplacingFile file;
  ASSERT_TRUE(file.Create(PathOf("out.txt"))) << file.error();
  std::vector<std::string> names = Entries();
  const std::string own_prefix = ".out.txt.zoomling-" + std::to_string(getpid()) + "-";
  // These are other, live and the new temporary. The target is not among them, since out.txt
  // appears only with Commit.
  ASSERT_EQ(names.size(), 3u);
  auto has = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); };
  EXPECT_TRUE(has(other)) << "another target's temporary stays";
  EXPECT_TRUE(has(live)) << "a running writer's temporary stays";
  EXPECT_FALSE(has(stale));
  EXPECT_EQ(
      std::count_if(names.begin(), names.end(), [&](const std::string& name) { return name.starts_with(own_prefix); }),
      1);
  ASSERT_TRUE(file.Commit()) << file.error();
  // The temporary has become out.txt, so nothing with this process's number is left. The expected
  // names are in sorted order, which puts ".ot" before ".ou" and both before "ou".
  EXPECT_EQ(Entries(), (std::vector<std::string>{other, live, "out.txt"}));

  Put(stale, "left");
  // CheckOutputPath clears the stale temporary without making one of its own, so the directory is
  // as it was after the commit.
  EXPECT_EQ(CheckOutputPath(PathOf("out.txt")), "");
  EXPECT_EQ(Entries(), (std::vector<std::string>{other, live, "out.txt"})) << "the start-up check clears them too";
}

// A link is followed only when the player or root owns it, every link on the way: another user's
// may have been planted for the player to write through (in /tmp, in a folder the player shares).
TEST_F(ReplacingFileTest, LinksOfAnotherUserAreNeverWrittenThrough) {
  constexpr uid_t kPlayer = 4242;
  constexpr uid_t kOtherUser = 4343;
  // The writer runs as another user and must be able to create and rename files in this directory.
  chmod(path().c_str(), 0777);
  struct Case {
    const char* owners;
    uid_t player;                 // the writer's effective user
    std::vector<uid_t> link_ids;  // the first link's owner, then the one it leads to
    bool followed;
  };
  const Case cases[] = {
      {"root's own link, root writing", 0, {0}, true},
      {"the player's link", kPlayer, {kPlayer}, true},
      {"root's link, the player writing", kPlayer, {0}, true},
      {"another user's link, root writing", 0, {kOtherUser}, false},
      {"another user's link, the player writing", kPlayer, {kOtherUser}, false},
      {"the player's link to another user's link", kPlayer, {kPlayer, kOtherUser}, false},
  };
  int index = 0;
  for (const Case& c : cases) {
    const std::string target = "target" + std::to_string(index) + ".txt";
    Put(target, "old");
    // The target belongs to the writer, so that the owner of a link is the only thing left that
    // can cause a refusal.
    chown(PathOf(target).c_str(), c.player, c.player);
    std::string leads_to = target;
    // The chain is built from its far end, as each link needs the name it leads to. For the last
    // case, with owners 4242 and 4343, link5-1 is made first and leads to target5.txt, then
    // link5-0 leads to link5-1, and leads_to ends as link5-0.
    for (std::size_t hop = c.link_ids.size(); hop-- > 0;) {
      const std::string link = "link" + std::to_string(index) + "-" + std::to_string(hop);
      fs::create_symlink(leads_to, PathOf(link));
      // lchown changes the link itself where chown would change its target. Giving files away
      // takes root's privileges, and the assertion ends the test where they are missing.
      ASSERT_EQ(lchown(PathOf(link).c_str(), c.link_ids[hop], c.link_ids[hop]), 0);
      leads_to = link;
    }
    // The effective user is changed in a child alone, so this process keeps the rights it needs to
    // set up the next case.
    const pid_t writer = fork();
    if (writer == 0) {
      if (seteuid(c.player) != 0) _exit(3);
      const std::string error = WriteNew(PathOf(leads_to));
      // The exit status carries the outcome back: 0 for written, 1 for refused because of the
      // link's owner, 2 for another error. A write that fails for an unrelated reason therefore
      // does not pass as the refusal expected.
      _exit(error.empty()                                                                      ? 0
            : error.find("is a symbolic link of another user (uid 4343)") != std::string::npos ? 1
                                                                                               : 2);
    }
    int status = 0;
    waitpid(writer, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), c.followed ? 0 : 1) << c.owners;
    EXPECT_EQ(Get(target), c.followed ? "new" : "old") << c.owners;
    ++index;
  }
}

// A recording's temporary of a session that was killed holds what it recorded: the next start
// keeps it beside its target under a name that says so, never over an earlier one.
TEST_F(ReplacingFileTest, AStaleRecordingIsKeptAsUnfinished) {
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  const std::string stale = ".session.txt.zoomling-" + std::to_string(ended) + "-AbCdEf";
  // The kept name has no leading dot, so the recording is visible in a listing, and it carries the
  // process number of the run that ended.
  const std::string unfinished = "session.txt.unfinished-" + std::to_string(ended);
  Put(stale, "0 key y\n");
  EXPECT_EQ(CheckOutputPath(PathOf("session.txt"), StaleTemporaries::kKeepAsUnfinished), "");
  EXPECT_EQ(Entries(), (std::vector<std::string>{unfinished}));
  EXPECT_EQ(Get(unfinished), "0 key y\n");

  // The same process number leads to the same unfinished name, which is taken by now, so this
  // temporary has to stay where it is.
  Put(stale, "0 key n\n");
  ReplacingFile file;
  ASSERT_TRUE(file.Create(PathOf("session.txt"), StaleTemporaries::kKeepAsUnfinished)) << file.error();
  // Create has dealt with the stale temporary already, so the new file can be dropped without a
  // commit before the results are read.
  file.Discard();
  EXPECT_EQ(Get(unfinished), "0 key y\n") << "an earlier unfinished recording stays as it was";
  EXPECT_EQ(Get(stale), "0 key n\n");
}

TEST_F(ReplacingFileTest, SameReplacedFileSeesThroughLinksAndSpellings) {
  Put("a.txt", "a");
  Put("b.txt", "b");
  fs::create_symlink("a.txt", PathOf("link-to-a"));
  // A hard link has a path of its own and nothing to resolve; only the identity of the file shows
  // that it is a.txt.
  fs::create_hard_link(PathOf("a.txt"), PathOf("hard-a"));
  fs::create_directory(PathOf("sub"));
  struct Case {
    std::string first;
    std::string second;
    bool same;
  };
  // Files that do not exist yet have no identity to compare, so new.txt must be recognised by its
  // folder and name: sub/.. leads back to the same folder. The last pair shares a name but not a
  // folder.
  const Case cases[] = {
      {"a.txt", "a.txt", true},      {"a.txt", "link-to-a", true},        {"a.txt", "hard-a", true},
      {"a.txt", "b.txt", false},     {"new.txt", "sub/../new.txt", true}, {"new.txt", "other.txt", false},
      {"a.txt", "sub/a.txt", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameReplacedFile(PathOf(c.first), PathOf(c.second)), c.same) << c.first << " " << c.second;
  }
  // Two outputs may go to one device, because neither replaces the other's file there.
  EXPECT_FALSE(SameReplacedFile("/dev/null", "/dev/null")) << "a device written in place is shared freely";
}

}  // namespace
}  // namespace zoomling
