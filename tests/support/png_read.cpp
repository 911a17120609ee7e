#include "tests/support/png_read.h"

#include <png.h>

namespace zoomling::testing {

namespace {

// The picture's size and its pixels in the format asked for; nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> ReadPixels(const std::filesystem::path& path, png_uint_32 format, int& width,
                                                    int& height) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
  png.format = format;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) return std::nullopt;
  width = static_cast<int>(png.width);
  height = static_cast<int>(png.height);
  return pixels;
}

}  // namespace

std::optional<RgbImage> ReadPng(const std::filesystem::path& path) {
  RgbImage image;
  auto pixels = ReadPixels(path, PNG_FORMAT_RGB, image.width, image.height);
  if (!pixels) return std::nullopt;
  image.rgb = std::move(*pixels);
  return image;
}

std::optional<RgbaImage> ReadRgbaPng(const std::filesystem::path& path) {
  RgbaImage image;
  auto pixels = ReadPixels(path, PNG_FORMAT_RGBA, image.width, image.height);
  if (!pixels) return std::nullopt;
  image.rgba = std::move(*pixels);
  return image;
}

std::array<std::uint8_t, 3> PixelAt(const RgbImage& image, int x, int y) {
  const std::size_t at =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 3;
  return {image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
}

}  // namespace zoomling::testing
