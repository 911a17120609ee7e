#include "base/png/png_file.h"

#include <png.h>

#include "base/replacing_file.h"

namespace zoomling {

bool WritePng(const RgbImage& image, const std::string& path, std::string& error) {
  const std::size_t expected_size = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3;
  if (image.width <= 0 || image.height <= 0 || image.rgb.size() != expected_size) {
    error = "the picture is empty or incomplete";
    return false;
  }
  ReplacingFile file;
  if (!file.Create(path)) {
    error = file.error();
    return false;
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  const bool encoded = png_image_write_to_stdio(&png, file.stream(), 0, image.rgb.data(), 0, nullptr) != 0;
  png_image_free(&png);
  if (encoded && file.Commit()) return true;
  error = encoded ? file.error() : "a write failed";
  file.Discard();
  return false;
}

}  // namespace zoomling
