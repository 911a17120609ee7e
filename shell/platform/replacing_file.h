#pragma once
// Files that appear whole or not at all: written into a temporary file beside the target, which
// takes the target's place only once everything is on the disk.

#include <cstdio>
#include <string>
#include <string_view>

namespace zoomling {

// Opens a fresh temporary file beside path for writing and names it in temporary_path.
// nullptr (errno says why) when it cannot be made.
std::FILE* OpenReplacement(const std::string& path, std::string& temporary_path);

// Flushes, syncs and closes the file, then renames it over path. On any failure the temporary
// file is removed and the old file, if any, stays as it was. Either way file and temporary_path
// are emptied.
bool CommitReplacement(std::FILE*& file, std::string& temporary_path, const std::string& path);

// Closes the file and removes the temporary file; nothing reaches path.
void DiscardReplacement(std::FILE*& file, std::string& temporary_path);

// The whole of bytes as the new content of path.
bool ReplaceFile(const std::string& path, std::string_view bytes);

// One such file, written as a stream; dropped unless committed.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile() { DiscardReplacement(file_, temporary_path_); }

  bool Create(const std::string& path) {
    DiscardReplacement(file_, temporary_path_);
    path_ = path;
    file_ = OpenReplacement(path, temporary_path_);
    return file_ != nullptr;
  }
  bool Commit() { return CommitReplacement(file_, temporary_path_, path_); }
  void Discard() { DiscardReplacement(file_, temporary_path_); }
  std::FILE* stream() const { return file_; }  // nullptr unless created and not yet committed

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  std::string temporary_path_;
};

}  // namespace zoomling
