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

Centre DifferingFigure(const RgbImage& picture, const RgbImage& other) {
  constexpr int kInsideFrame = 16;
  const auto lit = [&picture](int x, int y) {
    const auto pixel = PixelAt(picture, x, y);
    return pixel[0] != 0 || pixel[1] != 0 || pixel[2] != 0;
  };
  Centre centre;
  for (int y = kInsideFrame; y < picture.height - kInsideFrame; ++y) {
    for (int x = kInsideFrame; x < picture.width - kInsideFrame; ++x) {
      if (PixelAt(picture, x, y) == PixelAt(other, x, y) || !lit(x, y)) continue;
      centre.x += x;
      centre.y += y;
      ++centre.pixels;
    }
  }
  if (centre.pixels > 0) {
    centre.x /= centre.pixels;
    centre.y /= centre.pixels;
  }
  return centre;
}

}  // namespace zoomling::testing
