/*
 * Converts video ticks to microseconds in whole numbers, so no floating-point error creeps in.
 */
#include "hosts/pacing/display_refresh.h"

#include "shell/platform/time_units.h"

namespace zoomling {

std::uint64_t MicrosecondsOf(std::int64_t ticks) {
  const auto per_second = static_cast<std::uint64_t>(kMicrosecondsPerSecond);
  const auto whole_ticks = static_cast<std::uint64_t>(ticks);
  // Adding the divisor less one rounds up: 35 ticks, a sixtieth of a second, give 16667. Ticks
  // must not be negative.
  return (whole_ticks * per_second + kVideoTicksPerSecond - 1) / kVideoTicksPerSecond;
}

}  // namespace zoomling
