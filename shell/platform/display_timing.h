#pragma once
// How often the display shows the screen anew, in each mode the machine shows: the pace of the
// vertical retrace that WaitRetrace waits for, of the text screen's blinking, and of a video's
// frames. The rates and where they come from are in the host contract (Display timing).

#include <cstdint>

namespace zoomling {

struct VideoMemory;

// A VGA draws the 80 x 25 text screen in 400 lines, at 70 Hz.
inline constexpr int kTextModeRefreshRate_hz = 70;

// The refresh rate of the mode the screen shows now: the text mode's, or the graphics mode's.
int RefreshRate_hz(const VideoMemory& video);

// The first retrace to start after time_us at the display's refresh rate.
std::uint64_t NextRetrace_us(const VideoMemory& video, std::uint64_t time_us);

// The text screen blinks in steps of 8 refreshes: the cursor changes at every step, blinking
// characters at every second one.
std::uint64_t TextBlinkStepAt(std::uint64_t time_us);
std::uint64_t TextBlinkStepStart_us(std::uint64_t step);

}  // namespace zoomling
