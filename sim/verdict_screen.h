#pragma once
// The last screen of a match: the shaded sphere and the prevailer's name.

namespace zoomling {

void ShowPrevailer(char verdictLetter);  // 'O', 'Y' or 'T'

}  // namespace zoomling
