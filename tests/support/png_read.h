#pragma once
// Reads back the shots a run left, as the pictures the machine composed.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "shell/platform/screen_image.h"

namespace zoomling::testing {

std::optional<RgbImage> ReadPng(const std::filesystem::path& path);

std::array<std::uint8_t, 3> PixelAt(const RgbImage& image, int x, int y);

}  // namespace zoomling::testing
