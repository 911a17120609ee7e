#pragma once
// The arena: frame rings, speed gauges and the palette scheme of the difficulty mode.

namespace zoomling {

void ResetScreen();
void DrawArena();

}  // namespace zoomling
