/*
 * Writes new content into a hidden temporary file in the target's own directory, then renames it
 * over the target. OpenReplacement creates that file, and either CommitReplacement or
 * DiscardReplacement ends its life; both empty the caller's handle and name, so a later discard
 * does nothing. ReplaceFile runs the whole sequence for bytes already in memory.
 */
#include "shell/platform/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace zoomling {
namespace {

constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPermissionBits = 07777;

// The new file keeps the permissions of the one it replaces, or gets the usual ones.
mode_t PermissionsFor(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) == 0) return status.st_mode & kPermissionBits;
  // The umask can only be read by setting it, so it is put back at once.
  const mode_t mask = umask(0);
  umask(mask);
  return kNewFileMode & ~mask;
}

// Makes the rename itself survive a crash.
void SyncDirectoryOf(const std::string& path) {
  std::filesystem::path directory = std::filesystem::path(path).parent_path();
  if (directory.empty()) directory = ".";
  const int descriptor = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (descriptor < 0) return;
  fsync(descriptor);
  close(descriptor);
}

}  // namespace

std::FILE* OpenReplacement(const std::string& path, std::string& temporary_path) {
  const std::filesystem::path target(path);
  // Staying in the target's directory keeps the rename within one file system; "saves/a.dat" gives
  // "saves/.a.dat." plus six characters that mkstemp fills in.
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) return nullptr;
  // mkstemp creates the file readable by its owner alone, so the mode is set explicitly.
  fchmod(descriptor, PermissionsFor(path));
  std::FILE* file = fdopen(descriptor, "wb");
  if (file == nullptr) {
    close(descriptor);
    unlink(pattern.c_str());
    return nullptr;
  }
  temporary_path = pattern;
  return file;
}

bool CommitReplacement(std::FILE*& file, std::string& temporary_path, const std::string& path) {
  if (file == nullptr) return false;
  bool written = std::fflush(file) == 0 && !std::ferror(file) && fsync(fileno(file)) == 0;
  // fclose stands first so that it runs even after an earlier failure.
  written = std::fclose(file) == 0 && written;
  file = nullptr;
  written = written && std::rename(temporary_path.c_str(), path.c_str()) == 0;
  if (written) {
    SyncDirectoryOf(path);
  } else {
    unlink(temporary_path.c_str());
  }
  temporary_path.clear();
  return written;
}

void DiscardReplacement(std::FILE*& file, std::string& temporary_path) {
  if (file != nullptr) std::fclose(file);
  file = nullptr;
  if (!temporary_path.empty()) unlink(temporary_path.c_str());
  temporary_path.clear();
}

bool ReplaceFile(const std::string& path, std::string_view bytes) {
  std::string temporary_path;
  std::FILE* file = OpenReplacement(path, temporary_path);
  if (file == nullptr) return false;
  // A short write is not checked here: it sets the stream's error flag, which CommitReplacement
  // tests.
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  return CommitReplacement(file, temporary_path, path);
}

}  // namespace zoomling
