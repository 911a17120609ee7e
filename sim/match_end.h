#pragma once
// The verdict palette, the falling and bouncing verdict text, then the verdict screen.

namespace zoomling {

void EndMatch();

}  // namespace zoomling
