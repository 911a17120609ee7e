#include "render/figures.h"

#include <cstdint>

#include "shell/platform/clock.h"
#include "shell/platform/graphics.h"
#include "shell/platform/speaker.h"
#include "shell/round.h"
#include "shell/world_state.h"

namespace zoomling {
namespace {

constexpr int kBodyRadius = 5;
constexpr double kThrusterMarkLength = 10.0;

// The codes that select the player's mark: the keypad's scan codes (and the capital letters
// sharing them), and Esc.
constexpr std::uint8_t kHomeCode = 0x47;
constexpr std::uint8_t kUpCode = 0x48;
constexpr std::uint8_t kPgUpCode = 0x49;
constexpr std::uint8_t kLeftCode = 0x4B;
constexpr std::uint8_t kRightCode = 0x4D;
constexpr std::uint8_t kEndCode = 0x4F;
constexpr std::uint8_t kDownCode = 0x50;
constexpr std::uint8_t kPgDnCode = 0x51;
constexpr std::uint8_t kInsCode = 0x52;
constexpr std::uint8_t kDelCode = 0x53;

constexpr int kSweepFirst_hz = 1600;
constexpr int kSweepLast_hz = 1700;
constexpr std::uint16_t kSweepStep_ms = 20;

constexpr int kBurstRings = 36;
constexpr int kBurstTonePerRing_hz = 25;

struct Figure {
  double x = 0.0;
  double y = 0.0;
  double vx = 0.0;
  double vy = 0.0;
};

Figure PlayerFigure() { return {world.playerX, world.playerY, world.playerVX, world.playerVY}; }
Figure OrbFigure() { return {world.orbX, world.orbY, world.orbVX, world.orbVY}; }

// Five lines to the tip at centre + velocity: from the centre, then from the rim's right, left,
// bottom and top points.
void DrawVelocityCone(const Figure& figure) {
  const int cx = Round(figure.x);
  const int cy = Round(figure.y);
  const int tip_x = Round(figure.x + figure.vx);
  const int tip_y = Round(figure.y + figure.vy);
  Line(cx, cy, tip_x, tip_y);
  Line(Round(figure.x + kBodyRadius), cy, tip_x, tip_y);
  Line(Round(figure.x - kBodyRadius), cy, tip_x, tip_y);
  Line(cx, Round(figure.y + kBodyRadius), tip_x, tip_y);
  Line(cx, Round(figure.y - kBodyRadius), tip_x, tip_y);
}

// The exhaust points away from the way the thruster pushes.
void DrawThrusterMark(const Figure& figure, double dx, double dy) {
  Line(Round(figure.x), Round(figure.y), Round(figure.x + dx), Round(figure.y + dy));
}

void DrawStopCross(const Figure& figure, double half_arm) {
  Line(Round(figure.x - half_arm), Round(figure.y + half_arm), Round(figure.x + half_arm), Round(figure.y - half_arm));
  Line(Round(figure.x - half_arm), Round(figure.y - half_arm), Round(figure.x + half_arm), Round(figure.y + half_arm));
  for (int frequency_hz = kSweepFirst_hz; frequency_hz <= kSweepLast_hz; ++frequency_hz) {
    Sound(static_cast<std::uint16_t>(frequency_hz));
    Delay(kSweepStep_ms);
  }
}

// Sets its own colours, climbing through the ramp, so an erase draws it again instead of
// removing it; it leaves the colour at the top of the ramp for the cone that follows.
void DrawRefreshBurst(const Figure& figure) {
  const int max_color = GetMaxColor();
  for (int radius = 1; radius <= kBurstRings; ++radius) {
    SetColor((radius * max_color) / kBurstRings);
    Circle(Round(figure.x), Round(figure.y), radius);
    Sound(static_cast<std::uint16_t>(kBurstTonePerRing_hz * radius));
  }
}

// Every mark in turn, each with its own circle and cone; the caller's key is restored after.
void DrawCompleteSet() {
  for (int code = kHomeCode; code <= kDelCode; ++code) {
    world.lastKey = static_cast<std::uint8_t>(code);
    DrawPlayer();
  }
  world.lastKey = kEscKey;
}

void DrawPlayerMark(const Figure& figure) {
  const double straight = kThrusterMarkLength;
  const double diagonal = kThrusterMarkLength * world.diagonalFactor;
  switch (world.lastKey) {
    case kUpCode:
      DrawThrusterMark(figure, 0.0, straight);
      break;
    case kDownCode:
      DrawThrusterMark(figure, 0.0, -straight);
      break;
    case kLeftCode:
      DrawThrusterMark(figure, straight, 0.0);
      break;
    case kRightCode:
      DrawThrusterMark(figure, -straight, 0.0);
      break;
    case kHomeCode:
      DrawThrusterMark(figure, diagonal, diagonal);
      break;
    case kPgUpCode:
      DrawThrusterMark(figure, -diagonal, diagonal);
      break;
    case kEndCode:
      DrawThrusterMark(figure, diagonal, -diagonal);
      break;
    case kPgDnCode:
      DrawThrusterMark(figure, -diagonal, -diagonal);
      break;
    case kInsCode:
      DrawStopCross(figure, diagonal);
      break;
    case kDelCode:
      DrawRefreshBurst(figure);
      break;
    case kEscKey:
      DrawCompleteSet();
      break;
    default:
      break;
  }
}

// Erasing is drawing again in colour 0 from the same state; the caller's colour survives.
template <typename Draw>
void EraseWith(Draw draw) {
  const int saved_color = GetColor();
  SetColor(0);
  draw();
  SetColor(saved_color);
}

}  // namespace

void DrawPlayer() {
  const Figure figure = PlayerFigure();
  Circle(Round(figure.x), Round(figure.y), kBodyRadius);
  DrawPlayerMark(figure);
  DrawVelocityCone(figure);
}

void ErasePlayer() { EraseWith(DrawPlayer); }

void DrawOrb() {
  const Figure figure = OrbFigure();
  Circle(Round(figure.x), Round(figure.y), kBodyRadius);
  DrawVelocityCone(figure);
}

void EraseOrb() { EraseWith(DrawOrb); }

}  // namespace zoomling
