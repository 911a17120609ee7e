#pragma once
// The arena: frame rings, speed gauges and the palette scheme of the difficulty mode.

namespace zoomling {

void ResetScreen();
void DrawArena();

// The colour to draw something in that must be seen: the two-colour adapters show every even
// colour number as black, so there it is colour 1; elsewhere the colour itself. (Erasing keeps
// colour 0.)
int ColorToBeSeen(int color);

}  // namespace zoomling
