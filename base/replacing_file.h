#pragma once
// Every output file goes through here, and respects what stands at its path. A regular file (or
// a path where nothing is yet) is written into a hidden temporary file beside it, which takes its
// place only once everything is on the disk. A character device or a FIFO is written in place.
// A symbolic link leads to the file it names, which is then treated the same way. A directory,
// a block device or a socket is refused.

#include <cstdio>
#include <string>
#include <string_view>

namespace zoomling {

// Empty when path can take an output; otherwise why not ("is a directory", "Permission denied").
// It writes nothing at path; stale temporary files of the same target are removed.
std::string CheckOutputPath(const std::string& path);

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
  bool Create(const std::string& path);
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
