#pragma once
// The extended keys: eight thrusters, stop, refresh and the special powers F1 to F8.

namespace zoomling {

void HandleExtendedKey();

}  // namespace zoomling
