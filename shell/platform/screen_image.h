#pragma once
// The picture a monitor would show of the machine right now: a graphics mode at its own size
// through the palette, the text mode at 720 x 400 in 9 x 16 cells with blinking as a VGA does.

#include <array>
#include <cstdint>
#include <string>

#include "base/rgb_image.h"

namespace zoomling {

class Pc;
struct TextScreen;
struct VideoMemory;

// The picture at the moment shown_us of virtual time, which sets the text mode's blink phases.
RgbImage ComposeScreen(const Pc& pc, std::uint64_t shown_us);

// The colour, as 0xRRGGBB, that each colour number of the frame buffer shows in, through the
// palette and the mode as they are: the colours ComposeScreen gives a graphics mode.
using PixelColors = std::array<std::uint32_t, 256>;
PixelColors PixelColorsOf(const VideoMemory& video);

// Brings an image that ComposeScreen made of this text screen at another moment to the moment
// shown_us, recomposing only what a blink phase changes: the blinking characters and the cursor.
void RecomposeBlinkingCells(const TextScreen& text, std::uint64_t shown_us, RgbImage& image);

// The text screen's characters as UTF-8, its 25 rows of 80 each ended by a newline.
std::string TextOfScreen(const TextScreen& text);

}  // namespace zoomling
