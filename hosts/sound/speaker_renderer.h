#pragma once
// Turns the speaker's timeline into samples: a band-limited square wave at the frequency the PC's
// timer really gives, through a speaker-in-a-case filter, never clicking at a stop.

#include <cstdint>
#include <deque>
#include <vector>

namespace zoomling {

inline constexpr int kSampleRate_hz = 48000;
inline constexpr double kPitClock_hz = 1193182.0;
// After a stop the filters' ring dies away within this (some 35 ms for the worst tone): the
// renderer is at rest again, as it was before its first tone. A match's frames pause 50 ms in
// silence, so a renderer rebuilt from a rest (a loaded save state) hears only the last frame's.
inline constexpr std::uint64_t kSpeakerRestAfterStop_us = 45000;

// The frequency the timer produces for a requested tone: the clock over the whole divisor.
double PitFrequency(std::uint16_t requested_hz);

class SpeakerRenderer {
 public:
  explicit SpeakerRenderer(double volume = 1.0);  // 0..1 of full scale
  // The volume from the next sample on (the player turned it in a menu).
  void SetVolume(double volume);

  // The speaker changes at time_us (virtual microseconds, never earlier than the last change).
  // requested_hz 0 stops it.
  void Change(std::uint64_t time_us, std::uint16_t requested_hz);

  // Appends the samples from the last rendered one up to (not including) the sample at time_us.
  void RenderUntil(std::uint64_t time_us, std::vector<std::int16_t>& samples);

  std::uint64_t rendered_samples() const { return rendered_samples_; }
  // No tone sounds or dies away: what it renders next depends on the coming changes alone.
  bool at_rest() const { return Idle(); }
  // A new renderer taken to time_us as one at rest there: its samples before it are silence it
  // does not hand out.
  void StartAtRest(std::uint64_t time_us);

 private:
  struct PendingChange {
    std::uint64_t time_us = 0;
    std::uint16_t requested_hz = 0;
  };

  // A second-order section (transposed direct form II).
  struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double state1 = 0, state2 = 0;
    double Filter(double input);
    bool Settled() const;
    void Clear();
  };

  void Apply(const PendingChange& change, double position_in_sample);
  double NextSample();
  bool Idle() const;

  double volume_ = 1.0;
  std::uint64_t rendered_samples_ = 0;
  std::deque<PendingChange> pending_;
  bool sounding_ = false;          // the gate: a tone is requested
  bool oscillating_ = false;       // the wave runs (also while it fades out)
  bool rising_from_rest_ = false;  // the coming sample is the first of a tone
  double phase_ = 0;               // 0..1 through a period; the high half first
  double phase_step_ = 0;          // periods per sample
  double envelope_ = 0;            // 0..1
  Biquad high_pass_;
  Biquad low_pass_;
};

}  // namespace zoomling
