#pragma once
// Text files as DOS kept them: byte lines ended by CR LF, Ctrl-Z ends the file.
// A created file appears only when it is closed, whole, in place of the old one.

#include <cstddef>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

#include "base/replacing_file.h"

namespace zoomling {

inline constexpr std::size_t kLongestTextFileLine = 255;  // bytes that ReadLn keeps of a line

class TextFile {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();

  // Open for reading. Only a regular file is read, and at most most_bytes of it: a missing file,
  // a directory, a device or a FIFO reads as empty, and the read never waits. A relative path is
  // taken from the current directory of DOS (see DosPath), for writing too. A file that cannot
  // be read, or not written whole, is noted in the machine's file_troubles.
  void Reset(const std::string& path, std::size_t most_bytes = std::numeric_limits<std::size_t>::max());
  void Rewrite(const std::string& path);  // create or truncate, for writing
  std::string ReadLn();                   // up to CR, at most 255 bytes, rest of the line skipped; "" past the end
  void Write(std::string_view text);
  void WriteLn(std::string_view text = {});
  void Close();

 private:
  void Abandon();

  enum class Mode { kClosed, kReading, kWriting };
  Mode mode_ = Mode::kClosed;
  std::FILE* reading_ = nullptr;
  std::size_t bytes_left_ = 0;
  bool at_end_ = false;
  ReplacingFile writing_;
  std::string writing_path_;
};

}  // namespace zoomling
