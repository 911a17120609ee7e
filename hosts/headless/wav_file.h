#pragma once
// A 16-bit mono WAV written as the sound is rendered. It appears under its name only when finished,
// whole; until then it grows in a temporary file beside it. To a device or a FIFO it streams, its
// header giving the largest sizes, as the length is not known until the end.

#include <cstdint>
#include <span>
#include <string>

#include "base/replacing_file.h"

namespace zoomling {

class WavFile {
 public:
  WavFile() = default;
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;
  // Destroyed unfinished, it leaves nothing behind.

  // False, with error() telling why, when the output cannot be opened.
  bool Create(const std::string& path, int sample_rate_hz);
  // Samples beyond what a WAV can hold (4 GiB of data) are dropped; full() says so.
  void Append(std::span<const std::int16_t> samples);
  // Completes the header and puts the file in place; false when it could not be written.
  bool Finish();

  bool full() const { return full_; }
  const std::string& error() const { return file_.error(); }

 private:
  ReplacingFile file_;
  int sample_rate_hz_ = 0;
  std::uint64_t data_bytes_ = 0;
  bool full_ = false;
};

}  // namespace zoomling
