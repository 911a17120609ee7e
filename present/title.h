#pragma once
// The animated title, alternating with the story until a key is pressed.

namespace zoomling {

void ShowTitle();

}  // namespace zoomling
