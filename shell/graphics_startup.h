#pragma once
// The drivers and fonts the game carries, and the graphics start-up with adapter detection.

namespace zoomling {

void RegisterDrivers();
// Detects the adapter and enters its mode; on failure shows the alert and ends with exit status 1.
void StartGraphics();

}  // namespace zoomling
