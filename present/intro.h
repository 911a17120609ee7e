#pragma once
// The little story of Calmvale, told with the game's own physics.

namespace zoomling {

// True when the story ran to its end (the title comes again); false when a key is waiting.
bool PlayIntro();

}  // namespace zoomling
