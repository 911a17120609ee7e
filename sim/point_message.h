#pragma once
// Who wins a point, and the message that announces it.

#include <cmath>
#include <cstdint>
#include <string>

namespace zoomling {

enum class PointWinner { kOrb, kPlayer, kTie };

// Exact comparison: the faster body wins, equal speeds tie.
inline PointWinner DecidePoint(double player_speed, double orb_speed) {
  if (orb_speed > player_speed) return PointWinner::kOrb;
  if (player_speed > orb_speed) return PointWinner::kPlayer;
  return PointWinner::kTie;
}

// The character with code 48 + a whole number, kept to 8 bits as every character code is:
// a digit for 0 to 9, something below "0" for a negative number.
inline char DigitCharacter(double whole_number) {
  constexpr double kDigitZero = 48.0;
  constexpr double kCodeRange = 256.0;
  const int code = static_cast<int>(std::fmod(kDigitZero + whole_number, kCodeRange));
  return static_cast<char>(static_cast<std::uint8_t>(code & 0xFF));
}

// A thrust written by its digits, units and tenths truncated, then "!": 1.1 gives "1.1!".
// The tenths are right only because every sum of increments lies on or just above its tenth.
inline std::string ThrustText(double thrust) {
  const double units = std::trunc(thrust);
  const double tenths = std::trunc((thrust - units) * 10.0);
  return {DigitCharacter(units), '.', DigitCharacter(tenths), '!'};
}

// The winner's new thrust follows the message; a tie has no number.
inline std::string PointMessage(PointWinner winner, double new_thrust) {
  switch (winner) {
    case PointWinner::kOrb:
      return "Orb wins point!  New m/s^2 = " + ThrustText(new_thrust);
    case PointWinner::kPlayer:
      return "You win point!  New m/s^2 = " + ThrustText(new_thrust);
    case PointWinner::kTie:
      break;
  }
  return "Tie between points!";
}

}  // namespace zoomling
