/*
 * Integer arithmetic that fits a 4:3 picture into an output and maps target pixels back to source
 * pixels, rounding down.
 */
#include "hosts/pacing/picture_scaling.h"

#include <algorithm>
#include <cstdint>

namespace zoomling {

PictureRect FitPicture(int output_width, int output_height) {
  PictureRect picture;
  // Cross-multiplying compares the shapes without fractions: 1920x1080 gives 5760 > 4320, so the
  // height rules and the picture is 1440x1080 at x 240.
  if (output_width * kAspectHeight <= output_height * kAspectWidth) {
    picture.width = output_width;
    picture.height = output_width * kAspectHeight / kAspectWidth;
  } else {
    picture.height = output_height;
    picture.width = output_height * kAspectWidth / kAspectHeight;
  }
  picture.x = (output_width - picture.width) / 2;
  picture.y = (output_height - picture.height) / 2;
  return picture;
}

std::vector<int> NearestSourceIndices(int source_size, int target_size) {
  std::vector<int> indices(static_cast<std::size_t>(std::max(target_size, 0)));
  // Scaling 2 to 4 gives 0, 0, 1, 1.
  for (int target = 0; target < target_size; ++target) {
    // The source pixel under the centre of the target pixel.
    indices[static_cast<std::size_t>(target)] =
        static_cast<int>((2 * std::int64_t{target} + 1) * source_size / (2 * std::int64_t{target_size}));
  }
  return indices;
}

}  // namespace zoomling
