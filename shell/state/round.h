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
  // Whole part and fraction are exact at these magnitudes; quicker than a call to lround. The
  // fraction's tests are added, not branched on: a branch predictor cannot guess them.
  const auto whole = static_cast<int>(value);
  const double fraction = value - whole;
  return whole + static_cast<int>(fraction >= 0.5) - static_cast<int>(fraction <= -0.5);
}

}  // namespace zoomling
