#pragma once
// The machine's picture as a PC monitor shows it: at the 4:3 shape whatever the mode's pixel
// shape, scaled sharp (nearest neighbour).

#include <vector>

namespace zoomling {

inline constexpr int kAspectWidth = 4;
inline constexpr int kAspectHeight = 3;

struct PictureRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// The largest 4:3 picture that the output holds, centred.
PictureRect FitPicture(int output_width, int output_height);

// The source row (or column) that each of target_size rows shows, scaled by nearest neighbour.
std::vector<int> NearestSourceIndices(int source_size, int target_size);

}  // namespace zoomling
