#include "base/replacing_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace zoomling {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kNewFileMode = 0644;
// A replaced file keeps its permissions but never gains setuid, setgid or sticky from the old one,
// and its owner can always read it back and write it again.
constexpr mode_t kKeptPermissionBits = 0777;
constexpr mode_t kOwnerReadWrite = 0600;
constexpr int kMostSymbolicLinks = 40;
// ".NAME.zoomling-PID-XXXXXX": hidden, named after its target and the process that writes it.
constexpr std::string_view kTemporaryMark = ".zoomling-";
// The most a temporary's name adds to its target's: the dot, the mark, a process number, "-XXXXXX".
constexpr std::size_t kTemporaryNameExtra = 1 + kTemporaryMark.size() + 10 + 7;
constexpr std::string_view kUnfinishedMark = ".unfinished-";

bool SystemProcessRunning(pid_t process) { return kill(process, 0) == 0 || errno != ESRCH; }

pid_t set_writer_process = 0;  // 0: the system's own number, asked anew (a forked child has its own)
bool (*process_running)(pid_t) = SystemProcessRunning;

pid_t WriterProcess() { return set_writer_process != 0 ? set_writer_process : getpid(); }

enum class Way { kReplaced, kWrittenInPlace };

struct Target {
  Way way = Way::kReplaced;
  fs::path path;  // the file that takes the content
  bool exists = false;
  struct stat status {};
};

std::string Reason(int error_number) { return error_number == 0 ? "a write failed" : std::strerror(error_number); }

// Someone other than the player (or root) owns a link on the way to the file: as the kernel's
// protected_symlinks does in sticky folders, it is not followed, wherever it stands.
bool FollowsForeignLink(const std::string& path, std::string& error) {
  fs::path at = path;
  for (int link = 0; link < kMostSymbolicLinks; ++link) {
    struct stat status {};
    if (lstat(at.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return false;
    if (status.st_uid != geteuid() && status.st_uid != 0) {
      error = "is a symbolic link of another user (uid " + std::to_string(status.st_uid) +
              "), which is never written through";
      return true;
    }
    std::error_code code;
    const fs::path points_to = fs::read_symlink(at, code);
    if (code) return false;
    at = points_to.is_absolute() ? points_to : at.parent_path() / points_to;
  }
  return false;
}

// Follows path through its symbolic links to the file that gets the content, and says how.
bool FindTarget(const std::string& path, Target& target, std::string& error) {
  if (path.empty()) {
    error = "no file is named";
    return false;
  }
  if (path.find('\0') != std::string::npos) {
    error = "holds a NUL byte, which no file name can";
    return false;
  }
  if (FollowsForeignLink(path, error)) return false;
  struct stat status {};
  if (stat(path.c_str(), &status) == 0) {
    if (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode)) {
      // Opened by its own path: /dev/stdout and its kin lead where the process's descriptors do.
      target = {Way::kWrittenInPlace, path, true, status};
      return true;
    }
    if (S_ISDIR(status.st_mode)) {
      error = "is a directory";
      return false;
    }
    if (S_ISBLK(status.st_mode)) {
      error = "is a block device, which is never written to";
      return false;
    }
    if (!S_ISREG(status.st_mode)) {
      error = "is neither a file nor a character device nor a FIFO";
      return false;
    }
    std::error_code code;
    fs::path real = fs::canonical(path, code);
    if (code) {
      error = code.message();
      return false;
    }
    target = {Way::kReplaced, std::move(real), true, status};
    return true;
  }
  if (errno != ENOENT) {
    error = std::strerror(errno);
    return false;
  }
  // Nothing there yet, or a symbolic link to a file still to be made, which is made where it points.
  fs::path at = path;
  for (int link = 0; link < kMostSymbolicLinks; ++link) {
    std::error_code code;
    if (!fs::is_symlink(fs::symlink_status(at, code))) {
      target = {Way::kReplaced, at, false, {}};
      return true;
    }
    const fs::path points_to = fs::read_symlink(at, code);
    if (code) {
      error = code.message();
      return false;
    }
    at = points_to.is_absolute() ? points_to : at.parent_path() / points_to;
  }
  error = std::strerror(ELOOP);
  return false;
}

fs::path DirectoryOf(const fs::path& path) {
  fs::path directory = path.parent_path();
  return directory.empty() ? fs::path(".") : directory;
}

// The target's name, cut short where a temporary's name would pass the longest a name may be.
std::string TemporaryPrefix(const fs::path& target) {
  std::string prefix(1, '.');
  prefix += target.filename().string().substr(0, NAME_MAX - kTemporaryNameExtra);
  prefix += kTemporaryMark;
  return prefix;
}

// Beside the target, saying what it holds: NAME.unfinished-PID, the name cut short as needed.
fs::path UnfinishedPath(const fs::path& target, pid_t writer) {
  const std::string suffix = std::string(kUnfinishedMark) + std::to_string(writer);
  return DirectoryOf(target) / (target.filename().string().substr(0, NAME_MAX - suffix.size()) + suffix);
}

// Temporary files of this target that a process no longer running left behind (killed mid-run).
void HandleStaleTemporaries(const fs::path& target, StaleTemporaries stale) {
  const std::string prefix = TemporaryPrefix(target);
  std::error_code code;
  for (fs::directory_iterator entry(DirectoryOf(target), code), end; !code && entry != end; entry.increment(code)) {
    const std::string name = entry->path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const char* digits = name.data() + prefix.size();
    pid_t writer = 0;
    const auto [digits_end, parse_error] = std::from_chars(digits, name.data() + name.size(), writer);
    if (parse_error != std::errc() || digits_end == digits || *digits_end != '-' || writer <= 0) continue;
    if (writer == WriterProcess() || process_running(writer)) continue;
    if (stale == StaleTemporaries::kRemove) {
      unlink(entry->path().c_str());
      continue;
    }
    const fs::path unfinished = UnfinishedPath(target, writer);
    // Never over an earlier one of the same name: what it holds stays too.
    if (link(entry->path().c_str(), unfinished.c_str()) == 0) unlink(entry->path().c_str());
  }
}

mode_t ModeFor(const Target& target) {
  if (target.exists) return (target.status.st_mode & kKeptPermissionBits) | kOwnerReadWrite;
  const mode_t mask = umask(0);
  umask(mask);
  return kNewFileMode & ~mask;
}

// A fresh hidden temporary file beside target; -1 with errno set when none can be made.
int MakeTemporary(const fs::path& target, std::string& temporary_path) {
  temporary_path =
      (DirectoryOf(target) / (TemporaryPrefix(target) + std::to_string(WriterProcess()) + "-XXXXXX")).string();
  const int descriptor = mkostemp(temporary_path.data(), O_CLOEXEC);
  if (descriptor < 0) temporary_path.clear();
  return descriptor;
}

// Makes the rename itself survive a crash.
void SyncDirectoryOf(const fs::path& path) {
  const int descriptor = open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);
  close(descriptor);
}

}  // namespace

void SetWriterProcess(pid_t writer, bool (*running)(pid_t process)) {
  set_writer_process = writer;
  process_running = running;
}

std::string CheckOutputPath(const std::string& path, StaleTemporaries stale) {
  Target target;
  std::string error;
  if (!FindTarget(path, target, error)) return error;
  if (target.way == Way::kWrittenInPlace) return access(path.c_str(), W_OK) == 0 ? "" : std::strerror(errno);
  HandleStaleTemporaries(target.path, stale);
  std::string temporary_path;
  const int descriptor = MakeTemporary(target.path, temporary_path);
  if (descriptor < 0) return std::strerror(errno);
  close(descriptor);
  unlink(temporary_path.c_str());
  return "";
}

bool SameReplacedFile(const std::string& first, const std::string& second) {
  Target a;
  Target b;
  std::string error;
  if (!FindTarget(first, a, error) || !FindTarget(second, b, error)) return false;
  if (a.way != Way::kReplaced || b.way != Way::kReplaced || a.exists != b.exists) return false;
  if (a.exists) return a.status.st_dev == b.status.st_dev && a.status.st_ino == b.status.st_ino;
  std::error_code code;
  return fs::weakly_canonical(fs::absolute(a.path, code), code) ==
             fs::weakly_canonical(fs::absolute(b.path, code), code) &&
         !code;
}

bool ReplacingFile::Fail(const std::string& what) {
  error_ = what;
  return false;
}

bool ReplacingFile::Create(const std::string& path, StaleTemporaries stale) {
  Discard();
  error_.clear();
  Target target;
  if (!FindTarget(path, target, error_)) return false;
  int descriptor = -1;
  if (target.way == Way::kWrittenInPlace) {
    // Not blocking on a FIFO that nothing reads; once open, writes wait for the reader as usual.
    descriptor = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return Fail(errno == ENXIO ? "is a FIFO that nothing reads" : std::strerror(errno));
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  } else {
    HandleStaleTemporaries(target.path, stale);
    descriptor = MakeTemporary(target.path, temporary_path_);
    if (descriptor < 0) return Fail(std::strerror(errno));
    fchmod(descriptor, ModeFor(target));
  }
  file_ = fdopen(descriptor, "wb");
  if (file_ == nullptr) {
    const int error_number = errno;
    close(descriptor);
    Discard();
    return Fail(std::strerror(error_number));
  }
  target_path_ = target.path.string();
  // A write that fails leaves its reason in errno, and only stdio's error flag says so later.
  errno = 0;
  return true;
}

bool ReplacingFile::Commit() {
  if (file_ == nullptr) return Fail(error_.empty() ? "it was never opened" : error_);
  const bool replacing = !temporary_path_.empty();
  bool written = std::fflush(file_) == 0 && !std::ferror(file_);
  int error_number = errno;
  if (written && replacing && fsync(fileno(file_)) != 0) {
    written = false;
    error_number = errno;
  }
  if (std::fclose(file_) != 0 && written) {
    written = false;
    error_number = errno;
  }
  file_ = nullptr;
  if (written && replacing && std::rename(temporary_path_.c_str(), target_path_.c_str()) != 0) {
    written = false;
    error_number = errno;
  }
  if (replacing) {
    if (written) {
      SyncDirectoryOf(target_path_);
    } else {
      unlink(temporary_path_.c_str());
    }
    temporary_path_.clear();
  }
  return written || Fail(Reason(error_number));
}

void ReplacingFile::Flush() {
  if (file_ != nullptr) std::fflush(file_);
}

void ReplacingFile::SyncToDisk() {
  if (file_ == nullptr) return;
  std::fflush(file_);
  fdatasync(fileno(file_));
}

void ReplacingFile::Discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_path_.empty()) unlink(temporary_path_.c_str());
  temporary_path_.clear();
}

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error) {
  ReplacingFile file;
  if (!file.Create(path)) {
    error = file.error();
    return false;
  }
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file.stream());
  if (file.Commit()) return true;
  error = file.error();
  return false;
}

}  // namespace zoomling
