#pragma once
// The spine: start-up, the one match, and the goodbye.

#include <cstdint>

namespace zoomling {

void RunMainProgram();

// After 'p': a fresh screen in the new mode's palette and its name, centred on the screen.
void AnnounceDifficulty();

// The colour a figure takes at a speed: the square root rounded, the reserved colour avoided.
int FigureColor(double speed, int max_color);

}  // namespace zoomling
