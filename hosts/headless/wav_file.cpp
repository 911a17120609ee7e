/*
 * Writes mono 16-bit samples as a WAV while they arrive, before their number is known. Create puts
 * down a provisional header, Append adds samples and counts their bytes, and Finish goes back to
 * write the header again with the true sizes before committing. Output written in place cannot be
 * gone back over, so its first header stands.
 */
#include "hosts/headless/wav_file.h"

#include <algorithm>
#include <array>

#include "base/replacing_file.h"

namespace zoomling {
namespace {

constexpr std::uint32_t kHeaderBytes = 44;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint16_t kBytesPerSample = kBitsPerSample / 8;
constexpr std::uint16_t kChannels = 1;
constexpr std::uint16_t kPcmFormat = 1;
constexpr std::uint32_t kFormatChunkBytes = 16;
constexpr std::size_t kWriteBufferBytes = 4096;
// The RIFF sizes are 32-bit; the data must leave room for the rest of the header.
constexpr std::uint64_t kMostDataBytes = 0xFFFFFFFFull - (kHeaderBytes - 8) - 1;

// Stores the lowest byte first whatever the machine's own order: 44,100 (0xAC44) in two bytes
// becomes 44 AC.
void PutLittleEndian(std::uint8_t* bytes, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::array<std::uint8_t, kHeaderBytes> Header(int sample_rate_hz, std::uint32_t data_bytes) {
  std::array<std::uint8_t, kHeaderBytes> header{'R', 'I', 'F', 'F', 0, 0, 0,   0,   'W', 'A', 'V', 'E', 'f', 'm', 't',
                                                ' ', 0,   0,   0,   0, 0, 0,   0,   0,   0,   0,   0,   0,   0,   0,
                                                0,   0,   0,   0,   0, 0, 'd', 'a', 't', 'a', 0,   0,   0,   0};
  const auto rate = static_cast<std::uint32_t>(sample_rate_hz);
  // This size leaves out the first 8 bytes of the file: 1,000 samples make 2,000 data bytes and a
  // value of 2,036. At kMostDataBytes it is 4,294,967,294, which still fits 32 bits.
  PutLittleEndian(&header[4], kHeaderBytes - 8 + data_bytes, 4);
  PutLittleEndian(&header[16], kFormatChunkBytes, 4);
  PutLittleEndian(&header[20], kPcmFormat, 2);
  PutLittleEndian(&header[22], kChannels, 2);
  PutLittleEndian(&header[24], rate, 4);
  PutLittleEndian(&header[28], rate * kChannels * kBytesPerSample, 4);
  PutLittleEndian(&header[32], kChannels * kBytesPerSample, 2);
  PutLittleEndian(&header[34], kBitsPerSample, 2);
  PutLittleEndian(&header[40], data_bytes, 4);
  return header;
}

}  // namespace

bool WavFile::Create(const std::string& path, int sample_rate_hz) {
  sample_rate_hz_ = sample_rate_hz;
  data_bytes_ = 0;
  full_ = false;
  if (!file_.Create(path)) return false;
  // The sizes are filled in at the end, where the file can be gone back over.
  const auto header =
      Header(sample_rate_hz_, file_.written_in_place() ? static_cast<std::uint32_t>(kMostDataBytes) : 0);
  // These 44 bytes hold the header's place, so Finish can overwrite them without moving a sample.
  std::fwrite(header.data(), 1, header.size(), file_.stream());
  return true;
}

void WavFile::Append(std::span<const std::int16_t> samples) {
  std::FILE* file = file_.stream();
  if (file == nullptr || full_) return;
  std::size_t count = samples.size();
  // With 8 bytes of room left, a block of 10 samples is cut to 4 and full_ turns away all later
  // blocks.
  if (data_bytes_ + count * kBytesPerSample > kMostDataBytes) {
    count = static_cast<std::size_t>((kMostDataBytes - data_bytes_) / kBytesPerSample);
    full_ = true;
  }
  std::array<std::uint8_t, kWriteBufferBytes> bytes;
  for (std::size_t done = 0; done < count;) {
    // The buffer holds 2,048 samples, so longer blocks go out in several writes.
    const std::size_t chunk = std::min(count - done, bytes.size() / kBytesPerSample);
    for (std::size_t i = 0; i < chunk; ++i) {
      PutLittleEndian(&bytes[i * kBytesPerSample], static_cast<std::uint16_t>(samples[done + i]), kBytesPerSample);
    }
    std::fwrite(bytes.data(), kBytesPerSample, chunk, file);
    done += chunk;
  }
  data_bytes_ += count * kBytesPerSample;
}

bool WavFile::Finish() {
  std::FILE* file = file_.stream();
  if (file == nullptr) return false;
  if (file_.written_in_place()) return file_.Commit();
  const auto header = Header(sample_rate_hz_, static_cast<std::uint32_t>(data_bytes_));
  // A header only partly rewritten would give wrong sizes, so any failure here discards the whole
  // file.
  if (std::fseek(file, 0, SEEK_SET) != 0 || std::fwrite(header.data(), 1, header.size(), file) != header.size()) {
    file_.Discard();
    return false;
  }
  return file_.Commit();
}

}  // namespace zoomling
