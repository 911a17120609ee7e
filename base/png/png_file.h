#pragma once
// Pictures as PNG files.

#include <filesystem>
#include <optional>
#include <string>

#include "base/rgb_image.h"

namespace zoomling {

// Writes the image as a PNG, whole or not at all, through ReplacingFile. False, with error saying
// why, on failure.
bool WritePng(const RgbImage& image, const std::string& path, std::string& error);

// The picture in a PNG file, converted to the format asked for; nothing when it cannot be read.
std::optional<RgbImage> ReadPng(const std::filesystem::path& path);
std::optional<RgbaImage> ReadRgbaPng(const std::filesystem::path& path);

}  // namespace zoomling
