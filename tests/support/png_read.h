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

}  // namespace zoomling::testing
