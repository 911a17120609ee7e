#pragma once
// The picture a monitor would show of the machine right now: a graphics mode at its own size
// through the palette, the text mode at 720 x 400 in 9 x 16 cells with blinking as a VGA does.

#include <cstdint>
#include <string>
#include <vector>

namespace zoomling {

class Pc;

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3 bytes, row by row
};

RgbImage ComposeScreen(const Pc& pc);  // blink phases follow pc.now_us

// Writes the image as a PNG, whole or not at all. False (with nothing left behind) on failure.
bool WritePng(const RgbImage& image, const std::string& path);

}  // namespace zoomling
