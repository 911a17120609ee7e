#include "tests/support/png_read.h"

namespace zoomling::testing {

std::array<std::uint8_t, 3> PixelAt(const RgbImage& image, int x, int y) {
  const std::size_t at =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 3;
  return {image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
}

}  // namespace zoomling::testing
