#pragma once
// A picture as plain 8-bit red, green and blue, row by row: what the screen is composed into and
// what picture files are written from and read into.

#include <cstdint>
#include <vector>

namespace zoomling {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3 bytes, row by row
};

// A picture with transparency, such as an icon.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, row by row
};

}  // namespace zoomling
