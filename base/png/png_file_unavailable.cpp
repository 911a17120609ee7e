/*
 * Offers the PNG functions without a codec: writing fails with a reason, reading yields nothing,
 * and no file is touched.
 */
#include "base/png/png_file.h"

namespace zoomling {

bool WritePng(const RgbImage&, const std::string&, std::string& error) {
  error = "this build writes no PNG (the WebAssembly build has no libpng)";
  return false;
}

std::optional<RgbImage> ReadPng(const std::filesystem::path&) { return std::nullopt; }
std::optional<RgbaImage> ReadRgbaPng(const std::filesystem::path&) { return std::nullopt; }

}  // namespace zoomling
