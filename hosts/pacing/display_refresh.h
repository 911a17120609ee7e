#pragma once
// A host that shows frames at the display's pace (a video, the libretro core) counts them in ticks
// that every refresh rate divides; each mode's rate is the emulated PC's
// (shell/platform/display_timing.h).

#include <cstdint>

namespace zoomling {

inline constexpr int kVideoTicksPerSecond = 2100;
// What a frontend or a video's container is first told: the VGA's 640 x 480, where runs spend
// most of their time.
inline constexpr int kFirstRefreshRate_hz = 60;

// The virtual moment a frame time in those ticks stands for: the first microsecond at or after it.
std::uint64_t MicrosecondsOf(std::int64_t ticks);

}  // namespace zoomling
