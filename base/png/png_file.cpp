/*
 * Moves pictures between memory and PNG files with libpng's simplified API. Both readers share one
 * decoder, which returns raw bytes and the size, and move those bytes into their own image type.
 * Writing streams the encoded picture into a ReplacingFile, committed only after encoding
 * succeeds.
 */
#include "base/png/png_file.h"

#include <png.h>

#include "base/replacing_file.h"

namespace zoomling {
namespace {

std::optional<std::vector<std::uint8_t>> ReadPixels(const std::filesystem::path& path, png_uint_32 format, int& width,
                                                    int& height) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
  png.format = format;
  // The size depends on the format just set: 10 by 10 pixels take 300 bytes as RGB, 400 as RGBA.
  // The zeros matter for RGB, where libpng composes transparent pixels onto what the buffer holds.
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) return std::nullopt;
  width = static_cast<int>(png.width);
  height = static_cast<int>(png.height);
  return pixels;
}

}  // namespace

bool WritePng(const RgbImage& image, const std::string& path, std::string& error) {
  // Widened before multiplying, so the product is not limited to int; libpng gets only a pointer
  // and cannot check the length.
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
  // A failed encoding must not reach Commit, which could put a truncated picture in place of the
  // old file.
  if (encoded && file.Commit()) return true;
  error = encoded ? file.error() : "a write failed";
  file.Discard();
  return false;
}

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

}  // namespace zoomling
