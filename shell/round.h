#pragma once
// Screen coordinates from physical quantities: nearest whole number, halves away from zero.
// Values far off any screen saturate, so the offsets added to them later cannot overflow.

#include <cmath>

namespace zoomling {

inline int Round(double value) {
  constexpr int kFarOffScreen = 1 << 30;
  if (std::isnan(value)) return 0;
  if (value >= kFarOffScreen) return kFarOffScreen;
  if (value <= -kFarOffScreen) return -kFarOffScreen;
  return static_cast<int>(std::lround(value));
}

}  // namespace zoomling
