#pragma once
// The verdict palette, the falling and bouncing verdict text, then the verdict screen.

#include <cstdint>
#include <string_view>

namespace zoomling {

inline constexpr double kWinningThrust = 2.0;  // m/s²: the first to reach it wins the match

void EndMatch();

// What a match's thrusts come to: the text that bounces, the verdict screen's letter and the
// animation's tone per unit of the text's speed.
struct Verdict {
  std::string_view text;
  char letter = 'O';
  std::uint16_t tone_per_speed_hz = 0;
};

Verdict ChooseVerdict(double player_thrust, double orb_thrust);

// The verdict's colour, rising from black to full strength over the lower half of the
// colour registers and whitening over the upper half.
void LoadVerdictPalette(char verdict_letter);

// The verdict text's colour in a frame of its animation: 1, 1, 2, ... , M - 1 and again; never
// colour M, never 0, never negative, also once the 16-bit frame counter has wrapped.
int TrailColor(std::int16_t finale_frame, int max_color);

}  // namespace zoomling
