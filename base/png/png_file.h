#pragma once
// Pictures as PNG files.

#include <string>

#include "base/rgb_image.h"

namespace zoomling {

// Writes the image as a PNG, whole or not at all, through ReplacingFile. False, with error saying
// why, on failure.
bool WritePng(const RgbImage& image, const std::string& path, std::string& error);

}  // namespace zoomling
