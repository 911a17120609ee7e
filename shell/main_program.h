#pragma once
// The spine: start-up, the one match, and the goodbye.

#include <cstdint>

namespace zoomling {

void RunMainProgram();

// The colour a figure takes at a speed: the square root rounded, the reserved colour avoided.
int FigureColor(double speed, int max_color);

}  // namespace zoomling
