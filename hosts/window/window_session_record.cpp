/*
 * Writes a session down as script text while it runs, and saves finished script text under a
 * time-stamped name. Create opens the file and writes the starting conditions; the Add methods
 * then append timed lines through WriteLine, SyncIfDue pushes them to the disk now and then, and
 * Finish commits the file to its path. SaveRecording stands apart from the class: it takes the
 * whole text at once and shares just the ReplacingFile mechanism.
 */
#include "hosts/window/window_session_record.h"

#include <cstdio>
#include <ctime>

#include "hosts/script/script.h"
#include "shell/platform/time_units.h"

namespace zoomling {
std::unique_ptr<SessionRecord> SessionRecord::Create(const std::string& path, std::uint64_t start_time_of_day_us,
                                                     Machine machine, const std::vector<std::string>& arguments,
                                                     std::string& error) {
  // The constructor is private, so std::make_unique could not reach it.
  std::unique_ptr<SessionRecord> record(new SessionRecord());
  record->path_ = path;
  if (!record->file_.Create(path, StaleTemporaries::kKeepAsUnfinished)) {
    error = "cannot write " + path + ": " + record->file_.error();
    return nullptr;
  }
  std::fputs(std::string(kRecordingHeading).c_str(), record->file_.stream());
  std::fputs(StartLine(ClockCommand(start_time_of_day_us)).c_str(), record->file_.stream());
  std::fputs(StartLine(MachineCommand(machine)).c_str(), record->file_.stream());
  if (!arguments.empty()) std::fputs(StartLine(ArgumentsCommand(arguments)).c_str(), record->file_.stream());
  record->file_.Flush();
  return record;
}

void SessionRecord::AddKeystroke(std::uint64_t time_us, Keystroke keystroke) {
  WriteLine(time_us, KeystrokeCommand(keystroke));
}

void SessionRecord::AddMachine(std::uint64_t time_us, Machine machine) { WriteLine(time_us, MachineCommand(machine)); }

void SessionRecord::AddQuit(std::uint64_t time_us) { WriteLine(time_us, "quit"); }

void SessionRecord::WriteLine(std::uint64_t time_us, const std::string& command) {
  // With no stream open the line is dropped and no error is reported.
  if (file_.stream() == nullptr) return;
  std::fputs(ScriptLine(time_us, command).c_str(), file_.stream());
  // A keystroke is a line now and then: each reaches the file at once, and a process killed
  // mid-session leaves all of them in its temporary file, which the next start keeps.
  file_.Flush();
  unsynced_ = true;
}

void SessionRecord::SyncIfDue(std::int64_t wall_us) {
  // After a sync at 5,000,000 a call at 5,900,000 returns at once and leaves the lines marked as
  // unsynced; a call at 6,000,000 syncs them. No timer runs here, so the caller has to keep
  // calling.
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

bool SaveRecording(const std::filesystem::path& folder, const std::string& script_text, std::string& saved_path,
                   std::string& error) {
  std::error_code code;
  std::filesystem::create_directories(folder, code);
  if (code) {
    error = code.message();
    return false;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "zoomling-%Y-%m-%d-%H%M%S", &local);
  constexpr int kMostSavesASecond = 100;
  for (int attempt = 1; attempt <= kMostSavesASecond; ++attempt) {
    // The first try has no suffix, the second ends in -2.txt and the last in -100.txt.
    const std::filesystem::path path =
        folder / (std::string(stamp) + (attempt == 1 ? "" : "-" + std::to_string(attempt)) + ".txt");
    // A dangling link counts as taken too, since symlink_status does not follow it.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, code))) continue;
    ReplacingFile file;
    if (!file.Create(path.string())) {
      error = file.error();
      return false;
    }
    std::fputs(script_text.c_str(), file.stream());
    if (!file.Commit()) {
      error = file.error();
      return false;
    }
    saved_path = path.string();
    return true;
  }
  error = "a hundred recordings were saved this second already";
  return false;
}

}  // namespace zoomling
