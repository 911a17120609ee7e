#pragma once
// Collisions decide the points: the faster body wins, the bodies are placed anew, the next bout follows.

#include "sim/placement.h"  // the re-placement after a point: PlaceBodiesApart()

namespace zoomling {

inline constexpr double kThrustIncrement = 0.10000000000002274;

void CheckCollision();

}  // namespace zoomling
