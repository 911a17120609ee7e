#pragma once
// Reads back the shots a run left, as the pictures the machine composed.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "shell/platform/screen_image.h"

namespace zoomling::testing {

std::optional<RgbImage> ReadPng(const std::filesystem::path& path);

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, row by row
};

// A picture with transparency, such as an icon.
std::optional<RgbaImage> ReadRgbaPng(const std::filesystem::path& path);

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
