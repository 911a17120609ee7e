#include "sim/orb_steering.h"

#include <cmath>

#include "shell/platform/arithmetic.h"
#include "shell/platform/clock.h"
#include "shell/platform/graphics.h"
#include "shell/state/round.h"
#include "shell/state/world_state.h"

namespace zoomling {
namespace {

constexpr int kPulseColor = 15;
constexpr double kPulseLength = 10.0;

enum class Axis { kHorizontal, kVertical };

// A flash of the magnets, drawn and removed at once: it starts at the orb's centre and points
// the way of the steering sign, whatever the sign of the orb's thrust.
void FlashPulseLine(double dx, double dy) {
  const int from_x = Round(world.orbX);
  const int from_y = Round(world.orbY);
  const int to_x = Round(world.orbX + dx);
  const int to_y = Round(world.orbY + dy);
  SetColor(kPulseColor);
  Line(from_x, from_y, to_x, to_y);
  SetColor(0);
  Line(from_x, from_y, to_x, to_y);
}

// The orb attacks (+1) when it is the faster; a slower orb attacks only from far enough away.
int SteeringSign(double distance) {
  int sign = -1;
  if (world.orbSpeed > world.playerSpeed) {
    sign = +1;
  } else if (world.orbSpeed + world.orbThrust * distance > world.playerSpeed + world.playerThrust * distance) {
    sign = +1;
  }
  if (world.proMode && world.orbSpeed + world.orbThrust * distance > world.playerSpeed) sign = +1;
  return sign;
}

// towards is +1 when the orb lies before the player on this axis (left or above), -1 after it.
void SteerAxis(Axis axis, int towards, int sign) {
  // The push taken as a real, the thrusts it adds (the player's too in demo mode), the pulse
  // line's end and its four roundings.
  Compute({.additions = world.demoMode ? 4 : 3, .multiplications = world.demoMode ? 3 : 2, .conversions = 5});
  const double push = towards * sign;
  if (axis == Axis::kHorizontal) {
    world.orbVX = world.orbVX + push * world.orbThrust;
    if (world.demoMode) world.playerVX = world.playerVX + push * world.playerThrust;
    FlashPulseLine(push * kPulseLength, 0.0);
  } else {
    world.orbVY = world.orbVY + push * world.orbThrust;
    if (world.demoMode) world.playerVY = world.playerVY + push * world.playerThrust;
    FlashPulseLine(0.0, push * kPulseLength);
  }
}

// Level on an axis: no thrust and no pulse on it.
int SideOf(double orb, double player) {
  if (orb < player) return +1;
  if (orb > player) return -1;
  return 0;
}

}  // namespace

// Equal speeds (two bodies falling from rest) leave everything alone, the random generator included.
void SteerOrb() {
  const double dx = world.orbX - world.playerX;
  const double dy = world.orbY - world.playerY;
  // The distance, the speeds compared, and the steering sign's two reaches compared (a third in
  // pro mode).
  Compute({.additions = world.proMode ? 6 : 5,
           .multiplications = world.proMode ? 5 : 4,
           .square_roots = 1,
           .comparisons = world.proMode ? 4 : 3});
  const double distance = std::sqrt(dx * dx + dy * dy);
  if (world.orbSpeed == world.playerSpeed) return;

  const int sign = SteeringSign(distance);
  const int horizontal = SideOf(world.orbX, world.playerX);
  if (horizontal != 0) SteerAxis(Axis::kHorizontal, horizontal, sign);
  const int vertical = SideOf(world.orbY, world.playerY);
  if (vertical != 0) SteerAxis(Axis::kVertical, vertical, sign);
  Randomize();
}

}  // namespace zoomling
