#pragma once
// Text files as DOS kept them: byte lines ended by CR LF, Ctrl-Z ends the file.
// A created file appears only when it is closed, whole, in place of the old one.

#include <cstdio>
#include <string>
#include <string_view>

namespace zoomling {

class TextFile {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();

  // A relative path is taken from the current directory of DOS (see DosPath).
  void Reset(const std::string& path);    // open for reading; a missing file reads as empty
  void Rewrite(const std::string& path);  // create or truncate, for writing
  std::string ReadLn();                   // up to CR, at most 255 bytes, rest of the line skipped; "" past the end
  void Write(std::string_view text);
  void WriteLn(std::string_view text = {});
  void Close();

 private:
  enum class Mode { kClosed, kReading, kWriting };
  Mode mode_ = Mode::kClosed;
  std::FILE* file_ = nullptr;
  bool at_end_ = false;
  std::string path_;
  std::string temporary_path_;
};

}  // namespace zoomling
