#pragma once
// The expanding rings that mark a bout's start and a lost point: radii 7 to 30, colours
// climbing through the ramp (rising) or falling from the top colour (falling).

namespace zoomling {

inline constexpr int kFirstRingRadius = 7;
inline constexpr int kLastRingRadius = 30;

inline int RisingRingColor(int radius, int max_color) {
  constexpr int kRingColorDivisor = 27;
  return ((radius - (kFirstRingRadius - 1)) * max_color) / kRingColorDivisor;
}

inline int FallingRingColor(int radius, int max_color) { return max_color - RisingRingColor(radius, max_color); }

}  // namespace zoomling
