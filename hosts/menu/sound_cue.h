#pragma once
// The sounds that carry the game's state (the speed-difference tone, the point and bounce tones)
// made visible for a player who cannot hear them: while the speaker sounds, a bar beside the
// picture whose height is the tone's pitch, on a scale of octaves, so that a higher tone (a larger
// difference) stands taller. The host draws it outside the machine's picture.

#include <cstdint>

namespace zoomling {

// 0 while silent; else from just above 0 (the lowest tone) to 1 (the highest).
double CueLevelOf(std::uint16_t speaker_hz);

}  // namespace zoomling
