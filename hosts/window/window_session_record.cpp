#include "hosts/window/window_session_record.h"

#include <cinttypes>
#include <cstdio>

#include "hosts/input/key_names.h"
#include "shell/platform/cp437.h"
#include "shell/platform/time_units.h"

namespace zoomling {
namespace {

std::string ClockLine(std::uint64_t time_of_day_us) {
  const std::uint64_t us = time_of_day_us % kMicrosecondsPerDay;
  char line[64];
  std::snprintf(line, sizeof line, "0 clock %02" PRIu64 ":%02" PRIu64 ":%02" PRIu64 ".%02" PRIu64 "\n",
                us / kMicrosecondsPerHour, us % kMicrosecondsPerHour / kMicrosecondsPerMinute,
                us % kMicrosecondsPerMinute / kMicrosecondsPerSecond,
                us % kMicrosecondsPerSecond / kMicrosecondsPerHundredth);
  return line;
}

}  // namespace

std::unique_ptr<SessionRecord> SessionRecord::Create(const std::string& path, std::uint64_t start_time_of_day_us,
                                                     Machine machine, std::string& error) {
  std::unique_ptr<SessionRecord> record(new SessionRecord());
  record->path_ = path;
  if (!record->file_.Create(path, StaleTemporaries::kKeepAsUnfinished)) {
    error = "cannot write " + path + ": " + record->file_.error();
    return nullptr;
  }
  std::fputs("# A Zoomling session: replay it with ZOOMLING_HOST=headless ZOOMLING_REPLAY=this-file\n",
             record->file_.stream());
  std::fputs(ClockLine(start_time_of_day_us).c_str(), record->file_.stream());
  std::fprintf(record->file_.stream(), "0 machine %s\n", std::string(MachineName(machine)).c_str());
  record->file_.Flush();
  return record;
}

void SessionRecord::AddKeystroke(std::uint64_t time_us, Keystroke keystroke) {
  const std::string name = NameOfKeystroke(keystroke);
  if (name.empty()) {
    // A character beyond ASCII: the script types it as its Unicode character.
    WriteLine(time_us, "type " + Cp437ToUtf8(std::string(1, static_cast<char>(keystroke.code))));
  } else {
    WriteLine(time_us, "key " + name);
  }
}

void SessionRecord::AddMachine(std::uint64_t time_us, Machine machine) {
  WriteLine(time_us, "machine " + std::string(MachineName(machine)));
}

void SessionRecord::AddQuit(std::uint64_t time_us) { WriteLine(time_us, "quit"); }

void SessionRecord::WriteLine(std::uint64_t time_us, const std::string& command) {
  if (file_.stream() == nullptr) return;
  std::fprintf(file_.stream(), "%" PRIu64 ".%03" PRIu64 " %s\n", time_us / kMicrosecondsPerMillisecond,
               time_us % kMicrosecondsPerMillisecond, command.c_str());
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
