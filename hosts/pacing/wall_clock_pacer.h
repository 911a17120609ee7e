#pragma once
// Ties virtual time to the wall clock. The host sleeps while virtual time is ahead and lets the
// machine catch up, without sleeping, while it lags. Both clocks are in microseconds.

#include <cstdint>

namespace zoomling {

// Virtual time may run ahead this far before the host sleeps: every keyboard poll and drawing call
// advances it a little, and a sleep for each would cost more than they do. A quarter of a display
// refresh: what is shown is still the frame buffer of its moment, a frame's work takes one sleep
// rather than two, and a keystroke's tone is still heard within a few milliseconds.
inline constexpr std::int64_t kSleepThreshold_us = 4000;
// A game that only waits for a key (it polls, silent, drawing nothing since the host last slept)
// may run this far ahead: the host wakes ten times a second, and a keystroke ends the lead.
inline constexpr std::int64_t kIdleSleepThreshold_us = 100000;

// A machine that falls further behind than this (a suspended laptop, a stopped debugger, a very
// slow drawing) forgets the rest, so the game never races through minutes of delays to catch up.
inline constexpr std::int64_t kMaxLag_us = 250000;

// The wall clock that pacing, presenting and the audio thread share.
std::int64_t WallClock_us();

class WallClockPacer {
 public:
  // Virtual time now_us happens at wall time wall_us.
  void Start(std::uint64_t now_us, std::int64_t wall_us);

  std::int64_t VirtualOf(std::int64_t wall_us) const { return wall_us - wall_minus_virtual_us_; }
  std::int64_t WallOf(std::uint64_t virtual_us) const {
    return static_cast<std::int64_t>(virtual_us) + wall_minus_virtual_us_;
  }
  std::int64_t wall_minus_virtual_us() const { return wall_minus_virtual_us_; }

  // Virtual time stood still for paused_us of wall time: it goes on from where it stood.
  void Postpone(std::int64_t paused_us) { wall_minus_virtual_us_ += paused_us; }

  // True when the tie had to move because the machine lagged more than kMaxLag_us.
  bool ForgetExcessLag(std::uint64_t now_us, std::int64_t wall_us);

  bool ShouldSleep(std::uint64_t now_us, std::int64_t wall_us, std::int64_t threshold_us) const {
    return static_cast<std::int64_t>(now_us) - VirtualOf(wall_us) >= threshold_us;
  }

 private:
  std::int64_t wall_minus_virtual_us_ = 0;
};

}  // namespace zoomling
