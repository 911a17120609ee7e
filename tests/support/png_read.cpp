/*
 * Reads single pixels from RGB pictures and, from two pictures of the same scene, works out where
 * a figure stands.
 */
#include "tests/support/png_read.h"

namespace zoomling::testing {

std::array<std::uint8_t, 3> PixelAt(const RgbImage& image, int x, int y) {
  // Rows lie one after another at three bytes a pixel: in a picture 320 wide, (2, 1) starts at
  // byte 966. Nothing checks the range, so x and y must lie inside the picture.
  const std::size_t at =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 3;
  return {image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
}

// Averages the coordinates of the pixels that differ and are not black in `picture`: lit pixels at
// x 20 and 23 give x 21.5. With none, the centre stays at 0, 0 with `pixels` 0, so look at that
// count first. `other` must be at least as large as `picture`.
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
