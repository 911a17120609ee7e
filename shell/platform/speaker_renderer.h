#pragma once
// Turns the speaker's timeline into samples: a band-limited square wave at the frequency the PC's
// timer really gives, through a speaker-in-a-case filter, never clicking at a stop.

#include <cstdint>
#include <vector>

namespace zoomling {

inline constexpr int kSampleRate_hz = 48000;
inline constexpr double kPitClock_hz = 1193182.0;

// The frequency the timer produces for a requested tone: the clock over the whole divisor.
double PitFrequency(std::uint16_t requested_hz);

class SpeakerRenderer {
 public:
  explicit SpeakerRenderer(double volume = 1.0);  // 0..1 of full scale

  // The speaker changes at time_us (virtual microseconds, never earlier than the last change).
  // requested_hz 0 stops it.
  void Change(std::uint64_t time_us, std::uint16_t requested_hz);

  // Appends the samples from the last rendered one up to (not including) the sample at time_us.
  void RenderUntil(std::uint64_t time_us, std::vector<std::int16_t>& samples);

  std::uint64_t rendered_samples() const { return rendered_samples_; }

 private:
  double volume_ = 1.0;
  std::uint64_t rendered_samples_ = 0;
  // Implementation state follows (phase, filters, pending changes).
};

}  // namespace zoomling
