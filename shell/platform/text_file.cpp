#include "shell/platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shell/platform/dos.h"
#include "shell/platform/pc.h"

namespace zoomling {
namespace {

constexpr int kEndOfFileMark = 26;  // Ctrl-Z

void ReportTrouble(const std::string& path, std::string reason, bool output_lost) {
  if (Pc* pc = BoundPc()) pc->file_troubles.push_back({path, std::move(reason), output_lost});
}

bool OwnedByPlayer(uid_t owner) { return owner == geteuid(); }

// A regular file opened for reading, without waiting on whatever else may stand at the path (a
// FIFO is never opened, not even where opening it without waiting would still wait). Through a
// symbolic link, only a file of the player's own is read, by a link of the player's or root's:
// the content of another user's file is not shown. A missing file reads as empty; a file or
// folder that cannot be read is reported as such.
std::FILE* OpenRegularFile(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) ReportTrouble(path, std::strerror(errno), false);
    return nullptr;
  }
  if (!S_ISREG(status.st_mode)) return nullptr;
  struct stat link_status {};
  if (lstat(path.c_str(), &link_status) == 0 && S_ISLNK(link_status.st_mode) &&
      ((!OwnedByPlayer(link_status.st_uid) && link_status.st_uid != 0) || !OwnedByPlayer(status.st_uid))) {
    ReportTrouble(path, "is a symbolic link to a file of another user, which is not read", false);
    return nullptr;
  }
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    ReportTrouble(path, std::strerror(errno), false);
    return nullptr;
  }
  std::FILE* file = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) ? fdopen(descriptor, "rb") : nullptr;
  if (file == nullptr) close(descriptor);
  return file;
}

}  // namespace

TextFile::~TextFile() { Abandon(); }

// Lets go of the open file; one being written that was never closed leaves nothing behind.
void TextFile::Abandon() {
  writing_.Discard();
  if (reading_ != nullptr) std::fclose(reading_);
  reading_ = nullptr;
  mode_ = Mode::kClosed;
}

void TextFile::Reset(const std::string& path, std::size_t most_bytes) {
  Abandon();
  reading_ = OpenRegularFile(DosPath(path));
  mode_ = Mode::kReading;
  bytes_left_ = most_bytes;
  at_end_ = reading_ == nullptr;
}

void TextFile::Rewrite(const std::string& path) {
  Abandon();
  // The new text goes to a file of its own and takes the old one's place only at Close.
  writing_path_ = DosPath(path);
  if (!writing_.Create(writing_path_)) ReportTrouble(writing_path_, writing_.error(), true);
  mode_ = Mode::kWriting;
  at_end_ = false;
}

std::string TextFile::ReadLn() {
  std::string line;
  if (mode_ != Mode::kReading || at_end_) return line;
  auto next_byte = [this] {
    if (bytes_left_ == 0) return EOF;
    --bytes_left_;
    return std::getc(reading_);
  };
  for (;;) {
    const int byte = next_byte();
    if (byte == EOF || byte == kEndOfFileMark) {
      at_end_ = true;
      return line;
    }
    if (byte == '\r') break;
    if (line.size() < kLongestTextFileLine) line.push_back(static_cast<char>(byte));
  }
  if (bytes_left_ == 0) return line;
  const int next = std::getc(reading_);
  if (next == '\n') {
    --bytes_left_;
  } else if (next != EOF) {
    std::ungetc(next, reading_);
  }
  return line;
}

void TextFile::Write(std::string_view text) {
  if (mode_ != Mode::kWriting || writing_.stream() == nullptr || text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), writing_.stream());
}

void TextFile::WriteLn(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void TextFile::Close() {
  if (mode_ == Mode::kWriting && writing_.stream() != nullptr && !writing_.Commit()) {
    ReportTrouble(writing_path_, writing_.error(), true);
  }
  Abandon();
}

}  // namespace zoomling
