#include "shell/platform/text_file.h"

#include "shell/platform/dos.h"
#include "shell/platform/replacing_file.h"

namespace zoomling {
namespace {

constexpr std::size_t kLongestLine = 255;
constexpr int kEndOfFileMark = 26;  // Ctrl-Z

// Lets go of the open file; one being written that was never closed leaves nothing behind.
void Abandon(std::FILE*& file, std::string& temporary_path) {
  if (!temporary_path.empty()) {
    DiscardReplacement(file, temporary_path);
  } else if (file != nullptr) {
    std::fclose(file);
    file = nullptr;
  }
}

}  // namespace

TextFile::~TextFile() { Abandon(file_, temporary_path_); }

void TextFile::Reset(const std::string& path) {
  Abandon(file_, temporary_path_);
  path_ = DosPath(path);
  file_ = std::fopen(path_.c_str(), "rb");
  mode_ = Mode::kReading;
  at_end_ = file_ == nullptr;
}

void TextFile::Rewrite(const std::string& path) {
  Abandon(file_, temporary_path_);
  // The new text goes to a file of its own and takes the old one's place only at Close.
  path_ = DosPath(path);
  file_ = OpenReplacement(path_, temporary_path_);
  mode_ = Mode::kWriting;
  at_end_ = false;
}

std::string TextFile::ReadLn() {
  std::string line;
  if (mode_ != Mode::kReading || at_end_) return line;
  for (;;) {
    const int byte = std::getc(file_);
    if (byte == EOF || byte == kEndOfFileMark) {
      at_end_ = true;
      return line;
    }
    if (byte == '\r') break;
    if (line.size() < kLongestLine) line.push_back(static_cast<char>(byte));
  }
  const int next = std::getc(file_);
  if (next != '\n' && next != EOF) std::ungetc(next, file_);
  return line;
}

void TextFile::Write(std::string_view text) {
  if (mode_ != Mode::kWriting || file_ == nullptr || text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), file_);
}

void TextFile::WriteLn(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void TextFile::Close() {
  if (mode_ == Mode::kWriting && file_ != nullptr) CommitReplacement(file_, temporary_path_, path_);
  Abandon(file_, temporary_path_);
  mode_ = Mode::kClosed;
}

}  // namespace zoomling
