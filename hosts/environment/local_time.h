#pragma once
// The start clock of a host that plays in the player's own time.

#include <cstdint>

namespace zoomling {

// The local time of day in whole hundredths, as a recording writes the start clock, so that its
// replay starts at the same time.
std::uint64_t LocalTimeOfDay_us();

}  // namespace zoomling
