#include "sim/motion.h"

#include <cmath>
#include <cstdint>

#include "shell/platform/arithmetic.h"
#include "shell/platform/graphics.h"
#include "shell/platform/speaker.h"
#include "shell/state/world_state.h"

namespace zoomling {
namespace {

constexpr double kGravity = 0.1;  // added to the vertical velocity every frame, whatever the precision
constexpr double kBounceFactor = -0.9;
constexpr double kPushBackDivisor = 0.8;
constexpr int kLimitInsideFrame = 5;  // a figure's radius: the centre stays off the frame's rings
constexpr std::uint16_t kPlayerBounceTone_hz = 1760;
constexpr std::uint16_t kOrbBounceTone_hz = 880;

struct Body {
  double& x;
  double& y;
  double& vx;
  double& vy;
  double& speed;
  std::uint16_t bounce_tone_hz = 0;
};

// Past a limit the body bounces with its tone. The push-back lands within the limits unless the
// advance was more than about eight times the distance to the opposite limit (or the body stood
// beyond the limit already); such a body is put on the limit it crossed.
void BounceOffLimits(double& position, double& velocity, int low, int high, std::uint16_t tone_hz) {
  if (position <= high && position >= low) return;
  const int crossed = position > high ? high : low;
  Sound(tone_hz);
  Bounce(position, velocity);
  if (position > high || position < low) position = crossed;
}

// One rule for both bodies. The limits follow the current mode, as the frame's width does.
void StepBody(const Body& body) {
  const int max_color = GetMaxColor();
  const int x_min = max_color + kLimitInsideFrame;
  const int x_max = GetMaxX() - max_color - kLimitInsideFrame;
  const int y_min = max_color + kLimitInsideFrame;
  const int y_max = GetMaxY() - max_color - kLimitInsideFrame;

  // Gravity, two advances, four limit tests against integer limits and the speed's square root.
  Compute(
      {.additions = 4, .multiplications = 2, .divisions = 2, .square_roots = 1, .comparisons = 4, .conversions = 4});
  body.vy = body.vy + kGravity;
  body.x = body.x + body.vx / world.precision;
  body.y = body.y + body.vy / world.precision;

  BounceOffLimits(body.x, body.vx, x_min, x_max, body.bounce_tone_hz);
  // Tested whatever the side walls did: a corner crossing bounces on both axes in one step.
  BounceOffLimits(body.y, body.vy, y_min, y_max, body.bounce_tone_hz);

  body.speed = std::sqrt(body.vx * body.vx + body.vy * body.vy);
}

}  // namespace

// The push-back is 1.125 times the frame's advance, so the body ends an eighth of that advance
// behind where the frame began. The velocity's sign is not looked at: a body beyond a limit
// bounces whichever way it moves.
void Bounce(double& position, double& velocity) {
  Compute({.additions = 1, .multiplications = 1, .divisions = 2});
  velocity = kBounceFactor * velocity;
  position = position + (velocity / kPushBackDivisor) / world.precision;
}

void MovePlayer() {
  StepBody({world.playerX, world.playerY, world.playerVX, world.playerVY, world.playerSpeed, kPlayerBounceTone_hz});
}

void MoveOrb() { StepBody({world.orbX, world.orbY, world.orbVX, world.orbVY, world.orbSpeed, kOrbBounceTone_hz}); }

}  // namespace zoomling
