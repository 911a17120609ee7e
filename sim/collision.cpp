#include "sim/collision.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "render/arena.h"
#include "render/figures.h"
#include "shell/platform/arithmetic.h"
#include "shell/platform/clock.h"
#include "shell/platform/graphics.h"
#include "shell/platform/speaker.h"
#include "shell/state/round.h"
#include "shell/state/world_state.h"
#include "sim/bout_announcement.h"
#include "sim/match_end.h"
#include "sim/point_message.h"
#include "sim/rings.h"

namespace zoomling {
namespace {

constexpr double kCollisionDistance = 12.0;  // centre to centre, pixels
constexpr std::uint16_t kLoserRingStep_ms = 1;
constexpr int kMessageMagnification = 2;
constexpr int kSweepSteps = 100;
constexpr int kSweepStep_hz = 10;
constexpr double kSweepStepAtPrecisionOne_ms = 20.0;
constexpr double kAfterSweepAtPrecisionOne_ms = 10.0;
constexpr int kLongestPause_ms = 65535;

bool BodiesTouch() {
  Compute({.additions = 3, .multiplications = 2, .square_roots = 1, .comparisons = 1});
  const double dx = world.orbX - world.playerX;
  const double dy = world.orbY - world.playerY;
  return std::sqrt(dx * dx + dy * dy) <= kCollisionDistance;
}

void RingPlayer(int radius) {
  SetColor(RisingRingColor(radius, GetMaxColor()));
  Circle(Round(world.playerX), Round(world.playerY), radius);
}

void RingOrb(int radius) {
  SetColor(FallingRingColor(radius, GetMaxColor()));
  Circle(Round(world.orbX), Round(world.orbY), radius);
}

// The rings surround the body that lost the point; at a tie both, the player's first.
void RingLosers(PointWinner winner) {
  for (int radius = kFirstRingRadius; radius <= kLastRingRadius; ++radius) {
    if (winner != PointWinner::kPlayer) RingPlayer(radius);
    if (winner != PointWinner::kOrb) RingOrb(radius);
    Delay(kLoserRingStep_ms);
  }
}

// Raises the winner's thrust (both at a tie) and returns the message of the point.
std::string AwardPoint(PointWinner winner) {
  switch (winner) {
    case PointWinner::kOrb:
      world.orbThrust += kThrustIncrement;
      return PointMessage(winner, world.orbThrust);
    case PointWinner::kPlayer:
      world.playerThrust += kThrustIncrement;
      return PointMessage(winner, world.playerThrust);
    case PointWinner::kTie:
      break;
  }
  world.playerThrust += kThrustIncrement;
  world.orbThrust += kThrustIncrement;
  return PointMessage(winner, world.playerThrust);
}

// Four copies in every colour, fanning out from the centre. The justification in force places them.
void BurstMessage(const std::string& message) {
  SetTextStyle(kSansSerifFont, kHorizDir, kMessageMagnification);
  const int max_x = GetMaxX();
  const int max_y = GetMaxY();
  for (int color = 0; color <= GetMaxColor(); ++color) {
    const int divisor = color + 1;
    SetColor(color);
    OutTextXY(max_x / divisor, max_y / divisor, message);
    OutTextXY(max_x - max_x / divisor, max_y - max_y / divisor, message);
    OutTextXY(max_x / divisor, max_y - max_y / divisor, message);
    OutTextXY(max_x - max_x / divisor, max_y / 2, message);
  }
}

// A pause scaled by the precision; a tiny precision gives the longest pause, never a wrapped short one.
std::uint16_t ScaledPause(double at_precision_one_ms) {
  return static_cast<std::uint16_t>(std::min(Round(at_precision_one_ms / world.precision), kLongestPause_ms));
}

// Left sounding at its last tone: the next announcement or the match end silences it.
void SweepPointTone() {
  const std::uint16_t step_ms = ScaledPause(kSweepStepAtPrecisionOne_ms);
  for (int step = 1; step <= kSweepSteps; ++step) {
    Sound(static_cast<std::uint16_t>(kSweepStep_hz * step));
    Delay(step_ms);
  }
  Delay(ScaledPause(kAfterSweepAtPrecisionOne_ms));
}

}  // namespace

void CheckCollision() {
  if (!BodiesTouch()) return;
  NoSound();
  DrawPlayer();
  DrawOrb();
  world.lastKey = kNeutralKey;
  const PointWinner winner = DecidePoint(world.playerSpeed, world.orbSpeed);
  const std::string message = AwardPoint(winner);
  RingLosers(winner);
  BurstMessage(message);
  SweepPointTone();
  PlaceBodiesApart();
  if (world.playerThrust < kWinningThrust && world.orbThrust < kWinningThrust) {
    AnnounceBout();
    DrawArena();
  } else {
    EndMatch();
  }
}

}  // namespace zoomling
