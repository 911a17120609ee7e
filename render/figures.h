#pragma once
// Zoomling and the orb, drawn in the current colour and erased by drawing again in colour 0.

namespace zoomling {

void DrawPlayer();
void ErasePlayer();
void DrawOrb();
void EraseOrb();

}  // namespace zoomling
