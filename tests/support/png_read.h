#pragma once
// Reads back the shots a run left, as the pictures the machine composed.

#include <array>
#include <cstdint>

#include "base/png/png_file.h"
#include "shell/platform/screen_image.h"

namespace zoomling::testing {

using ::zoomling::ReadPng;
using ::zoomling::ReadRgbaPng;
using ::zoomling::RgbaImage;

std::array<std::uint8_t, 3> PixelAt(const RgbImage& image, int x, int y);

// The centre of a figure and how many pixels it has.
struct Centre {
  double x = 0;
  double y = 0;
  int pixels = 0;
};

// Where two pictures of a match differ inside the frame (the left gauge left out), the lit
// pixels of `picture` are the figure that moved otherwise.
Centre DifferingFigure(const RgbImage& picture, const RgbImage& other);

}  // namespace zoomling::testing
