#pragma once
// Every output file goes through here, and respects what stands at its path. A regular file (or
// a path where nothing is yet) is written into a hidden temporary file beside it, which takes its
// place only once everything is on the disk. A character device or a FIFO is written in place.
// A symbolic link leads to the file it names, which is then treated the same way, unless someone
// other than the player (or root) owns it: such a link may have been planted for the player to
// write through, and is refused. A directory, a block device or a socket is refused.

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace zoomling {

// What becomes of the hidden temporary file that a killed run left beside its target: removed,
// or (for a recording, which is written as the session goes) kept beside the target as
// NAME.unfinished-PID, so that what it holds is never lost.
enum class StaleTemporaries { kRemove, kKeepAsUnfinished };

// Empty when path can take an output; otherwise why not ("is a directory", "Permission denied").
// It writes nothing at path; stale temporary files of the same target are removed or kept.
std::string CheckOutputPath(const std::string& path, StaleTemporaries stale = StaleTemporaries::kRemove);

// The process that writes, as the system knows it, and whether another one still runs: a
// temporary file is named after its writer, and one of a writer that has gone is stale. A build
// whose own process numbers are not the system's (WebAssembly under Node) sets its own.
void SetWriterProcess(pid_t writer, bool (*running)(pid_t process));

// Whether two paths lead to the same file that would be replaced: an output there would overwrite
// the other one's content. Devices and FIFOs written in place are never the same in this sense.
bool SameReplacedFile(const std::string& first, const std::string& second);

// One output file, written as a stream; an unfinished one leaves nothing at its path.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile() { Discard(); }

  // False, with error() saying why, when the output cannot be opened.
  bool Create(const std::string& path, StaleTemporaries stale = StaleTemporaries::kRemove);
  // Hands what was written so far to the system, so that a run that is killed loses none of it.
  void Flush();
  // Flushes, and puts what was written so far on the disk, so that a power cut loses none of it.
  void SyncToDisk();
  // Puts the content in place (flushed and synced to the disk for a replaced file); false, with
  // error() saying why, when any of it could not be written, and the old file stays as it was.
  bool Commit();
  // Drops what was written to a temporary file; what went to a device in place stays sent.
  void Discard();

  std::FILE* stream() const { return file_; }  // nullptr unless created and not yet committed
  // Where the content goes while it is written, for a writer that opens the file by its name
  // (and leaves stream() unused): the temporary file, or the device itself.
  const std::string& writing_path() const { return temporary_path_.empty() ? target_path_ : temporary_path_; }
  bool written_in_place() const { return temporary_path_.empty(); }  // no going back, no seeking
  const std::string& error() const { return error_; }

 private:
  bool Fail(const std::string& what);

  std::FILE* file_ = nullptr;
  std::string target_path_;  // where the content goes: path, or the end of its symbolic links
  std::string temporary_path_;
  std::string error_;
};

// The whole of bytes as the new content of path; false, with error saying why, when it fails.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace zoomling
