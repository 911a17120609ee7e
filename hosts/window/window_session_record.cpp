#include "hosts/window/window_session_record.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "hosts/common/key_names.h"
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
                                                     std::string& error) {
  std::unique_ptr<SessionRecord> record(new SessionRecord());
  record->path_ = path;
  std::string name_template = path + ".XXXXXX";
  const int descriptor = mkstemp(name_template.data());
  if (descriptor < 0) {
    error = "cannot create a file beside " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  record->temporary_path_ = name_template;
  // mkstemp makes the file private; the recording gets the modes any new file would.
  const mode_t creation_mask = umask(0);
  umask(creation_mask);
  fchmod(descriptor, 0666 & ~creation_mask);
  record->file_ = fdopen(descriptor, "w");
  if (record->file_ == nullptr) {
    error = "cannot write " + record->temporary_path_ + ": " + std::strerror(errno);
    close(descriptor);
    return nullptr;  // the destructor removes the temporary file
  }
  std::fputs("# A Zoomling session: replay it with ZOOMLING_HOST=headless ZOOMLING_SCRIPT=this-file\n", record->file_);
  std::fputs(ClockLine(start_time_of_day_us).c_str(), record->file_);
  return record;
}

SessionRecord::~SessionRecord() {
  if (file_ != nullptr) std::fclose(file_);
  if (!temporary_path_.empty()) std::remove(temporary_path_.c_str());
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

void SessionRecord::AddQuit(std::uint64_t time_us) { WriteLine(time_us, "quit"); }

void SessionRecord::WriteLine(std::uint64_t time_us, const std::string& command) {
  std::fprintf(file_, "%" PRIu64 ".%03" PRIu64 " %s\n", time_us / kMicrosecondsPerMillisecond,
               time_us % kMicrosecondsPerMillisecond, command.c_str());
}

bool SessionRecord::Finish(std::string& error) {
  bool written = std::fflush(file_) == 0 && std::ferror(file_) == 0 && fsync(fileno(file_)) == 0;
  std::string reason = written ? "" : std::strerror(errno);
  if (std::fclose(file_) != 0 && written) {
    written = false;
    reason = std::strerror(errno);
  }
  file_ = nullptr;
  if (!written) {
    error = "cannot write " + temporary_path_ + ": " + reason;
    return false;
  }
  if (std::rename(temporary_path_.c_str(), path_.c_str()) != 0) {
    error = "cannot put the recording in place as " + path_ + ": " + std::strerror(errno);
    return false;
  }
  temporary_path_.clear();
  return true;
}

}  // namespace zoomling
