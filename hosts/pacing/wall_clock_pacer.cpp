/*
 * Keeps a single offset, wall time minus virtual time, through which both clocks are converted.
 */
#include "hosts/pacing/wall_clock_pacer.h"

#include <chrono>

namespace zoomling {

std::int64_t WallClock_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void WallClockPacer::Start(std::uint64_t now_us, std::int64_t wall_us) {
  wall_minus_virtual_us_ = wall_us - static_cast<std::int64_t>(now_us);
}

bool WallClockPacer::ForgetExcessLag(std::uint64_t now_us, std::int64_t wall_us) {
  const std::int64_t lag_us = VirtualOf(wall_us) - static_cast<std::int64_t>(now_us);
  if (lag_us <= kMaxLag_us) return false;
  // A lag of 400000 moves the tie by 150000, which leaves exactly kMaxLag_us to catch up.
  wall_minus_virtual_us_ += lag_us - kMaxLag_us;
  return true;
}

}  // namespace zoomling
