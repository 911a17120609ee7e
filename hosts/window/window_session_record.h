#pragma once
// A session's machine, start clock and keystrokes written as a headless script, each keystroke at the
// virtual time it entered the buffer: replayed headless, the script gives the same run.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/replacing_file.h"
#include "shell/platform/machine.h"
#include "shell/platform/pc.h"

namespace zoomling {

class SessionRecord {
 public:
  // The recording appears at path, whole, when it is finished; meanwhile each line reaches its
  // temporary file as it is written, and one left by a killed session is kept beside path as
  // PATH.unfinished-PID. Nothing, with the reason in error, when its file cannot be created.
  static std::unique_ptr<SessionRecord> Create(const std::string& path, std::uint64_t start_time_of_day_us,
                                               Machine machine, const std::vector<std::string>& arguments,
                                               std::string& error);

  SessionRecord(const SessionRecord&) = delete;
  SessionRecord& operator=(const SessionRecord&) = delete;
  // An unfinished recording leaves nothing behind.

  void AddKeystroke(std::uint64_t time_us, Keystroke keystroke);
  // The player chose another machine at this time.
  void AddMachine(std::uint64_t time_us, Machine machine);
  // The run was ended from outside (window closed, signal) at this time.
  void AddQuit(std::uint64_t time_us);
  // Puts the lines not yet on the disk there, once a second at most (wall_us: a steady clock's
  // microseconds): a power cut loses at most the last second of the session.
  void SyncIfDue(std::int64_t wall_us);

  // Puts the recording in place; false, with the reason in error, when it cannot.
  bool Finish(std::string& error);

 private:
  SessionRecord() = default;
  void WriteLine(std::uint64_t time_us, const std::string& command);

  std::string path_;
  ReplacingFile file_;
  bool unsynced_ = false;
  std::int64_t synced_wall_us_ = 0;
};

// Saves a recording's script text in folder (made when missing) as zoomling-YYYY-MM-DD-HHMMSS.txt by
// the local time, never over an earlier one; false, with the reason in error, when it cannot.
// saved_path tells where it went.
bool SaveRecording(const std::filesystem::path& folder, const std::string& script_text, std::string& saved_path,
                   std::string& error);

}  // namespace zoomling
