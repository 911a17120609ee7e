#pragma once
// The display's refresh in virtual time: 60 Hz for the 480-line modes, 50 Hz for the Hercules
// card's 348 lines, 70 Hz for the others and the text mode (a VGA's rate for its 400-, 350- and
// 200-line modes, and the card's own monitors' rates). A host that shows frames at the
// display's pace (a video, the libretro core) counts them in ticks that every rate divides.

#include <cstdint>

namespace zoomling {

inline constexpr int kVideoTicksPerSecond = 2100;
inline constexpr int kFirstRefreshRate_hz = 60;  // the VGA's mode, before any mode is set

// The display's refresh rate while it shows this mode.
int RefreshRate_hz(bool graphics_mode, int mode_height);

// The virtual moment a frame time in those ticks stands for: the first microsecond at or after it.
std::uint64_t MicrosecondsOf(std::int64_t ticks);

}  // namespace zoomling
