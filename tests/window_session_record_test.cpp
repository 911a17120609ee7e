/*
 * Takes a session recording through its possible ends: finished, dropped, killed part way, or
 * refused at creation. The results are judged by the files left in a scratch directory, read as
 * raw text or parsed back into a script. The fixture is built anew for each test, so the counts of
 * files can be exact.
 */
#include "hosts/window/window_session_record.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "hosts/script/script.h"
#include "shell/platform/time_units.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_directory.h"

namespace zoomling {
namespace {

class WindowSessionRecord : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return scratch_.PathOf(name); }
  // Counts top-level entries only: a directory with another inside it counts as one.
  std::size_t FilesInDirectory() const { return scratch_.Entries().size(); }
  static std::string Read(const std::string& path) { return testing::ReadWholeFile(path); }

  testing::ScratchDirectory scratch_;
};

TEST_F(WindowSessionRecord, ReplaysAsTheSameMachineClockAndKeystrokesAtTheSameTimes) {
  std::string error;
  // This is 47,109.47 seconds after midnight. The fraction is a whole number of hundredths, as
  // fine as the recording's clock line goes, so it can come back exactly.
  constexpr std::uint64_t kStart_us =
      13 * kMicrosecondsPerHour + 5 * kMicrosecondsPerMinute + 9 * kMicrosecondsPerSecond + 470000;  // 13:05:09.47
  auto record = SessionRecord::Create(PathOf("session.txt"), kStart_us, Machine::k286, {"30", "1.5"}, error);
  ASSERT_NE(record, nullptr) << error;
  // Each keystroke is a code and whether it is extended. The list mixes cases a text format could
  // easily lose: two keys at one time, two a microsecond apart, a blank, a '#', control codes and
  // bytes above 127.
  const std::vector<std::pair<std::uint64_t, Keystroke>> keystrokes = {
      {1'400'000, {' ', false}},  {1'400'000, {72, true}},  {2'345'678, {76, true}},  {2'400'100, {'#', false}},
      {3'000'001, {0x82, false}}, {3'000'002, {2, false}},  {3'100'000, {27, false}}, {3'200'000, {63, true}},
      {3'300'000, {0xFF, false}}, {3'400'000, {31, false}},
  };
  for (const auto& [time_us, keystroke] : keystrokes) record->AddKeystroke(time_us, keystroke);
  record->AddQuit(3'500'000);
  ASSERT_TRUE(record->Finish(error)) << error;

  const Script script = ParseScript(Read(PathOf("session.txt")));
  ASSERT_TRUE(script.start_time_of_day_us.has_value());
  EXPECT_EQ(*script.start_time_of_day_us, kStart_us);
  EXPECT_EQ(script.machine, Machine::k286);
  EXPECT_EQ(script.arguments, (std::vector<std::string>{"30", "1.5"}));
  std::vector<std::pair<std::uint64_t, Keystroke>> replayed;
  // The script keeps its keystrokes in one flat list, and each command owns the next
  // keystroke_count of them. The index therefore runs on across commands, and two keys at
  // 1'400'000 pass whether they share a command or not.
  std::size_t next_keystroke = 0;
  for (const ScriptCommand& command : script.commands) {
    if (command.action == ScriptAction::kQuit) {
      EXPECT_EQ(command.time_us, 3'500'000u);
      continue;
    }
    ASSERT_EQ(command.action, ScriptAction::kKeys);
    for (std::uint32_t count = 0; count < command.keystroke_count; ++count) {
      replayed.emplace_back(command.time_us, script.keystrokes[next_keystroke++]);
    }
  }
  ASSERT_EQ(replayed.size(), keystrokes.size());
  for (std::size_t index = 0; index < keystrokes.size(); ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(replayed[index].first, keystrokes[index].first);
    EXPECT_EQ(replayed[index].second.code, keystrokes[index].second.code);
    EXPECT_EQ(replayed[index].second.extended, keystrokes[index].second.extended);
  }
  // The loop above accepts a quit anywhere, or none at all; this pins it to the end.
  EXPECT_EQ(script.commands.back().action, ScriptAction::kQuit);
}

TEST_F(WindowSessionRecord, AppearsOnlyWhenFinished) {
  std::string error;
  {
    // The inner block destroys this record without Finish, before the files are counted.
    auto record = SessionRecord::Create(PathOf("session.txt"), 0, kDefaultMachine, {}, error);
    ASSERT_NE(record, nullptr) << error;
    record->AddKeystroke(1000, {'y', false});
    EXPECT_FALSE(std::filesystem::exists(PathOf("session.txt")));
  }
  // Dropped unfinished (the program died before its end): nothing is left behind.
  EXPECT_EQ(FilesInDirectory(), 0u);

  std::ofstream(PathOf("session.txt")) << "an older recording\n";
  auto record = SessionRecord::Create(PathOf("session.txt"), 0, kDefaultMachine, {}, error);
  ASSERT_NE(record, nullptr) << error;
  EXPECT_EQ(Read(PathOf("session.txt")), "an older recording\n");
  ASSERT_TRUE(record->Finish(error)) << error;
  EXPECT_NE(Read(PathOf("session.txt")).find("0 clock 00:00:00.00\n"), std::string::npos);
  // One file means that the new recording took the old one's name and left no working file beside
  // it.
  EXPECT_EQ(FilesInDirectory(), 1u);
}

// kill -9 or a power cut mid-session: every keystroke recorded so far is on the disk already, and
// the next session with the same recording keeps it beside its own, named as unfinished.
TEST_F(WindowSessionRecord, ASessionKilledMidWayLeavesItsKeystrokesForTheNextStartToKeep) {
  const pid_t session = fork();
  ASSERT_GE(session, 0);
  if (session == 0) {
    std::string error;
    auto record = SessionRecord::Create(PathOf("session.txt"), 0, Machine::k486, {}, error);
    // An ordinary exit here makes the parent's WIFSIGNALED check fail, so a failed Create is not
    // mistaken for the kill.
    if (!record) _exit(1);
    record->AddKeystroke(1000, {'y', false});
    record->AddKeystroke(2500, {72, true});
    // SIGKILL cannot be caught: no destructor runs and no buffer in the process is flushed, so
    // only what AddKeystroke has already written out survives.
    raise(SIGKILL);
  }
  int status = 0;
  waitpid(session, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  std::string error;
  auto next = SessionRecord::Create(PathOf("session.txt"), 0, kDefaultMachine, {}, error);
  ASSERT_NE(next, nullptr) << error;
  // In the parent, fork returned the child's process id, and the kept file's name ends with it.
  const std::string unfinished = Read(PathOf("session.txt.unfinished-" + std::to_string(session)));
  // Times are written in milliseconds with three decimals, so 2500 microseconds becomes 2.500.
  // Matching the end of the text also shows that no quit was added.
  EXPECT_TRUE(unfinished.ends_with("0 machine 486\n1.000 key y\n2.500 key Up\n")) << unfinished;
  const Script replayed = ParseScript(unfinished);
  EXPECT_EQ(replayed.keystrokes.size(), 2u);
  ASSERT_TRUE(next->Finish(error)) << error;
  // The two are the killed session's keystrokes and the finished recording.
  EXPECT_EQ(FilesInDirectory(), 2u);
}

TEST_F(WindowSessionRecord, AnImpossiblePlaceIsToldAtTheStart) {
  std::string error;
  EXPECT_EQ(SessionRecord::Create(PathOf("no/such/directory/session.txt"), 0, kDefaultMachine, {}, error), nullptr);
  EXPECT_NE(error.find("no/such/directory/session.txt"), std::string::npos) << error;

  // A directory in the way is told at the start too, and stays as it was.
  std::filesystem::create_directory(PathOf("taken"));
  std::filesystem::create_directory(PathOf("taken/inside"));
  EXPECT_EQ(SessionRecord::Create(PathOf("taken"), 0, kDefaultMachine, {}, error), nullptr);
  EXPECT_NE(error.find("taken: is a directory"), std::string::npos) << error;
  // Only the directory in the way is left, so neither refused Create left a working file behind.
  EXPECT_EQ(FilesInDirectory(), 1u);
  EXPECT_TRUE(std::filesystem::is_directory(PathOf("taken/inside")));
}

}  // namespace
}  // namespace zoomling
