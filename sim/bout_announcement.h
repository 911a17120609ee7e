#pragma once
// The two contestants shown at their starting places with rings, labels and beeps.

namespace zoomling {

void AnnounceBout();

}  // namespace zoomling
