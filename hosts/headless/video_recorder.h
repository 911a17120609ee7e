#pragma once
// The run as a video (ZOOMLING_VIDEO): a frame at every refresh of the display in the mode it
// shows (shell/platform/display_timing.h), each frame the
// screen at that moment of virtual time at the 4:3 shape, scaled sharp to a standard height,
// with the speaker's sound.

#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/replacing_file.h"
#include "base/runtime_library.h"
#include "hosts/headless/video_encoder/video_encoder.h"
#include "hosts/pacing/display_refresh.h"

namespace zoomling {

class Pc;

// The container a path's extension names (.webm, .mp4 or .gif, in any case); nothing for another.
std::optional<VideoContainer> VideoContainerOf(const std::string& path);

class VideoRecorder {
 public:
  // The encoder loaded and the file begun. Throws EnvironmentError, naming ZOOMLING_VIDEO, when
  // either cannot be had.
  // It shows the run's stretch from from_us to to_us of virtual time (its sound too), from time 0.
  VideoRecorder(const std::string& path, int height, int sample_rate_hz, std::uint64_t from_us = 0,
                std::uint64_t to_us = std::numeric_limits<std::uint64_t>::max());
  VideoRecorder(const VideoRecorder&) = delete;
  VideoRecorder& operator=(const VideoRecorder&) = delete;
  // Unfinished, it leaves nothing behind.
  ~VideoRecorder();

  // When the next frame is due.
  std::uint64_t next_frame_us() const { return next_frame_us_; }
  // Every frame due by pc.now_us: the screen as it stands, which it has since the last step.
  void CatchUp(const Pc& pc);
  void AddSamples(std::span<const std::int16_t> samples);
  // The last frame lasts until the run's end; then the file is put in place. False, after a line
  // on stderr, when it could not be written.
  bool Finish(const Pc& pc);

 private:
  // False when the screen shows what the last frame showed.
  bool Compose(const Pc& pc, std::uint64_t shown_us);
  void Fail();

  std::string path_;
  ReplacingFile placeholder_;  // the file being written, held open to be synced and put in place
  RuntimeLibrary module_;      // the encoder's code, closed after the encoder is gone
  std::unique_ptr<VideoEncoder> encoder_;
  bool failed_ = false;

  int width_ = 0;
  int height_ = 0;
  std::int64_t next_frame_ticks_ = 0;
  std::uint64_t from_us_ = 0;
  std::uint64_t to_us_ = 0;
  std::int64_t from_ticks_ = 0;
  int sample_rate_hz_ = 0;
  std::uint64_t samples_seen_ = 0;  // of the whole run, in and out of the stretch
  std::uint64_t next_frame_us_ = 0;

  // What the last composed frame shows, so that an unchanged screen is not composed again.
  bool composed_ = false;
  std::uint64_t composed_generation_ = 0;
  bool composed_graphics_mode_ = false;
  int source_width_ = 0;
  int source_height_ = 0;
  std::vector<int> source_column_of_;
  std::vector<int> source_row_of_;
  std::vector<std::uint8_t> composed_rgb_;  // at the mode's own size
  std::vector<std::uint8_t> frame_;         // width_ x height_ RGB
};

}  // namespace zoomling
