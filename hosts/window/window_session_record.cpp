#include "hosts/window/window_session_record.h"

#include <cstdio>

#include "hosts/script/script.h"
#include "shell/platform/time_units.h"

namespace zoomling {
std::unique_ptr<SessionRecord> SessionRecord::Create(const std::string& path, std::uint64_t start_time_of_day_us,
                                                     Machine machine, std::string& error) {
  std::unique_ptr<SessionRecord> record(new SessionRecord());
  record->path_ = path;
  if (!record->file_.Create(path, StaleTemporaries::kKeepAsUnfinished)) {
    error = "cannot write " + path + ": " + record->file_.error();
    return nullptr;
  }
  std::fputs(std::string(kRecordingHeading).c_str(), record->file_.stream());
  std::fputs(ScriptLine(0, ClockCommand(start_time_of_day_us)).c_str(), record->file_.stream());
  std::fputs(ScriptLine(0, "machine " + std::string(MachineName(machine))).c_str(), record->file_.stream());
  record->file_.Flush();
  return record;
}

void SessionRecord::AddKeystroke(std::uint64_t time_us, Keystroke keystroke) {
  WriteLine(time_us, KeystrokeCommand(keystroke));
}

void SessionRecord::AddQuit(std::uint64_t time_us) { WriteLine(time_us, "quit"); }

void SessionRecord::WriteLine(std::uint64_t time_us, const std::string& command) {
  if (file_.stream() == nullptr) return;
  std::fputs(ScriptLine(time_us, command).c_str(), file_.stream());
  // A keystroke is a line now and then: each reaches the file at once, and a process killed
  // mid-session leaves all of them in its temporary file, which the next start keeps.
  file_.Flush();
  unsynced_ = true;
}

void SessionRecord::SyncIfDue(std::int64_t wall_us) {
  if (!unsynced_ || wall_us - synced_wall_us_ < kMicrosecondsPerSecond) return;
  file_.SyncToDisk();
  unsynced_ = false;
  synced_wall_us_ = wall_us;
}

bool SessionRecord::Finish(std::string& error) {
  if (file_.Commit()) return true;
  error = "cannot write " + path_ + ": " + file_.error();
  return false;
}

}  // namespace zoomling
