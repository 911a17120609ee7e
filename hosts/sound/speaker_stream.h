#pragma once
// The speaker's timeline as a continuous stream of samples for an audio device that asks for
// them at its own pace, held at the time asked for so that its lag behind the wall clock stays
// steady. Not thread-safe: its owner's lock guards it.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "hosts/sound/speaker_renderer.h"

namespace zoomling {

// Within this of the time asked for the stream just goes on: a device's callbacks never come
// exactly on time.
inline constexpr std::int64_t kStreamSteadyTolerance_us = 1000;
// Further off, up to this, it steers back a few samples a buffer (the device's clock against the
// wall clock, a late callback); beyond it (virtual time tied anew after a long lag, a device
// that stalled) it restarts at the time asked for.
inline constexpr std::int64_t kStreamResyncTolerance_us = 2000;
// The most a buffer steers by: 6 samples, an eighth of a millisecond.
inline constexpr std::size_t kStreamSteerSamples = 6;

class SpeakerStream {
 public:
  explicit SpeakerStream(double volume) : volume_(volume) {}
  void SetVolume(double volume) {
    volume_ = volume;
    if (renderer_) renderer_->SetVolume(volume);
  }

  // The speaker changes at virtual time time_us; times never decrease.
  void Change(std::uint64_t time_us, std::uint16_t requested_hz);

  // Fills samples meant to start at virtual time start_us, and returns the virtual time they
  // really start at. A change the stream has already played past sounds from the first sample
  // not yet played.
  std::int64_t Fill(std::int64_t start_us, std::span<std::int16_t> samples);

 private:
  struct SpeakerChange {
    std::uint64_t time_us = 0;
    std::uint16_t requested_hz = 0;
  };

  void Restart(std::int64_t start_us);
  std::int64_t Position_us() const;
  // The next samples of the timeline.
  void Take(std::span<std::int16_t> samples);
  void ApplyPendingChanges();

  double volume_ = 1.0;
  std::optional<SpeakerRenderer> renderer_;
  std::int64_t origin_us_ = 0;             // virtual time of the renderer's time 0
  std::uint64_t delivered_samples_ = 0;    // handed to the device since the origin
  std::uint64_t last_change_time_us_ = 0;  // on the renderer's time scale
  std::uint16_t requested_hz_ = 0;         // the speaker after the changes handed to the renderer
  std::vector<std::int16_t> rendered_;     // rendered, not yet handed out
  std::int16_t last_sample_ = 0;           // the last one handed out
  std::vector<SpeakerChange> pending_;
};

}  // namespace zoomling
