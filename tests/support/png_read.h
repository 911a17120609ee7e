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

}  // namespace zoomling::testing
