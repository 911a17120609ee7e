#include "render/figures.h"

#include <cstdint>

#include "shell/platform/clock.h"
#include "shell/platform/graphics.h"
#include "shell/platform/keyboard.h"
#include "shell/platform/scan_codes.h"
#include "shell/platform/speaker.h"
#include "shell/state/round.h"
#include "shell/state/world_state.h"

namespace zoomling {
namespace {

constexpr int kBodyRadius = 5;
constexpr double kThrusterMarkLength = 10.0;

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
  for (int code = scan_code::kHome; code <= scan_code::kDel; ++code) {
    world.lastKey = static_cast<std::uint8_t>(code);
    DrawPlayer();
  }
  world.lastKey = kEscKey;
}

// The last key selects the mark: a keypad scan code (or the capital letter sharing it), or Esc.
void DrawPlayerMark(const Figure& figure) {
  const double straight = kThrusterMarkLength;
  const double diagonal = kThrusterMarkLength * world.diagonalFactor;
  switch (world.lastKey) {
    case scan_code::kUp:
      DrawThrusterMark(figure, 0.0, straight);
      break;
    case scan_code::kDown:
      DrawThrusterMark(figure, 0.0, -straight);
      break;
    case scan_code::kLeft:
      DrawThrusterMark(figure, straight, 0.0);
      break;
    case scan_code::kRight:
      DrawThrusterMark(figure, -straight, 0.0);
      break;
    case scan_code::kHome:
      DrawThrusterMark(figure, diagonal, diagonal);
      break;
    case scan_code::kPgUp:
      DrawThrusterMark(figure, -diagonal, diagonal);
      break;
    case scan_code::kEnd:
      DrawThrusterMark(figure, diagonal, -diagonal);
      break;
    case scan_code::kPgDn:
      DrawThrusterMark(figure, -diagonal, -diagonal);
      break;
    case scan_code::kIns:
      DrawStopCross(figure, diagonal);
      break;
    case scan_code::kDel:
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
