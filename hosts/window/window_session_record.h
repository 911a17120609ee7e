#pragma once
// A session's machine, start clock and keystrokes written as a headless script, each keystroke at the
// virtual time it entered the buffer: replayed headless, the script gives the same run.

#include <cstdint>
#include <memory>
#include <string>

#include "base/replacing_file.h"
#include "shell/platform/machine.h"
#include "shell/platform/pc.h"

namespace zoomling {

class SessionRecord {
 public:
  // The recording appears at path, whole, when it is finished. Nothing, with the reason in
  // error, when its file cannot be created.
  static std::unique_ptr<SessionRecord> Create(const std::string& path, std::uint64_t start_time_of_day_us,
                                               Machine machine, std::string& error);

  SessionRecord(const SessionRecord&) = delete;
  SessionRecord& operator=(const SessionRecord&) = delete;
  // An unfinished recording leaves nothing behind.

  void AddKeystroke(std::uint64_t time_us, Keystroke keystroke);
  // The player chose another machine at this time.
  void AddMachine(std::uint64_t time_us, Machine machine);
  // The run was ended from outside (window closed, signal) at this time.
  void AddQuit(std::uint64_t time_us);

  // Puts the recording in place; false, with the reason in error, when it cannot.
  bool Finish(std::string& error);

 private:
  SessionRecord() = default;
  void WriteLine(std::uint64_t time_us, const std::string& command);

  std::string path_;
  ReplacingFile file_;
};

}  // namespace zoomling
