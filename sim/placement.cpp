#include "sim/placement.h"

#include <cmath>

#include "shell/platform/clock.h"
#include "shell/platform/graphics.h"
#include "shell/state/world_state.h"

namespace zoomling {

// Both coordinates of both bodies use the screen height, so the start square of side h div 2
// lies left of the centre on a screen wider than high.
void PlaceBodiesApart() {
  const int height = GetMaxY();
  const double square_corner = height / 4.0;
  const int square_side = height / 2;
  while (true) {
    world.playerX = square_corner + Random(square_side);
    world.playerY = square_corner + Random(square_side);
    world.playerVX = 0.0;
    world.playerVY = 0.0;
    world.orbX = square_corner + Random(square_side);
    world.orbY = square_corner + Random(square_side);
    world.orbVX = 0.0;
    world.orbVY = 0.0;
    const double dx = world.orbX - world.playerX;
    const double dy = world.orbY - world.playerY;
    if (std::sqrt(dy * dy + dx * dx) > square_side) return;
  }
}

}  // namespace zoomling
