#pragma once
// What the headless host asks of a video encoder: pictures at their times and the sound, into a
// WebM (VP9 and Opus) or an MP4 (H.264 and AAC) file, or the pictures alone into a GIF. The encoder is FFmpeg's, loaded
// only when a video is wanted (its libraries would cost every other run its start-up time).

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace zoomling {

enum class VideoContainer { kWebm, kMp4, kGif };

struct VideoEncoderSettings {
  std::string path;  // absolute; written whole by the encoder, and the caller puts it in place
  VideoContainer container = VideoContainer::kWebm;
  int width = 0;  // the picture, even
  int height = 0;
  int ticks_per_second = 0;  // the unit of frame times
  int first_frame_rate_hz = 0;
  int sample_rate_hz = 0;  // mono 16-bit samples
};

class VideoEncoder {
 public:
  virtual ~VideoEncoder() = default;
  // A picture of width x height RGB pixels (3 bytes each, row by row), shown from time_ticks on;
  // times only grow.
  virtual bool AddFrame(std::span<const std::uint8_t> rgb, std::int64_t time_ticks) = 0;
  // The last picture again, from time_ticks on.
  virtual bool RepeatFrame(std::int64_t time_ticks) = 0;
  virtual bool AddSamples(std::span<const std::int16_t> samples) = 0;
  // Writes what is left and closes the file; the last frame lasts until end_ticks.
  virtual bool Finish(std::int64_t end_ticks) = 0;
  // Why the last call failed.
  virtual std::string error() const = 0;
};

// The entry point of the loadable encoder: nullptr, with the reason in error, when the file
// cannot be opened or the codecs are missing.
using OpenVideoEncoderFunction = VideoEncoder* (*)(const VideoEncoderSettings& settings, std::string& error);
inline constexpr char kOpenVideoEncoderSymbol[] = "ZoomlingOpenVideoEncoder";
inline constexpr char kVideoEncoderModule[] = "zoomling-video.so";

}  // namespace zoomling
