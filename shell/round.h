#pragma once
// Screen coordinates from physical quantities: nearest whole number, halves away from zero.

#include <cmath>

namespace zoomling {

inline int Round(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace zoomling
