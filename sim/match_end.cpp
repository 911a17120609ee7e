#include "sim/match_end.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "render/arena.h"
#include "shell/platform/clock.h"
#include "shell/platform/graphics.h"
#include "shell/platform/keyboard.h"
#include "shell/platform/speaker.h"
#include "shell/state/round.h"
#include "shell/state/world_state.h"
#include "sim/motion.h"
#include "sim/verdict_screen.h"

namespace zoomling {
namespace {

constexpr int kDoubleIntensity = 2 * kFullIntensity;
constexpr double kTextStartVX = 0.5;
constexpr double kTextGravity = 0.1;  // per frame
constexpr std::uint16_t kVerdictScreenHold_ms = 5000;

// The counter wraps at 16 bits as its field does; read as an unsigned count it runs on without
// a break and never names a negative colour or palette entry (after 65536 frames the first
// frames' palette remapping comes round again and changes nothing).
int FrameCount(std::int16_t finale_frame) { return static_cast<std::uint16_t>(finale_frame); }

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
};

// The verdict's own component carries the rising part; all three carry the whitening.
Rgb VerdictColor(char verdict_letter, int rising, int whitening) {
  switch (verdict_letter) {
    case 'Y':
      return {rising, whitening, whitening};
    case 'T':
      return {whitening, rising, whitening};
    default:
      return {whitening, whitening, rising};
  }
}

void SetVerdictRegister(char verdict_letter, int color_register, int rising, int whitening) {
  const Rgb color = VerdictColor(verdict_letter, rising, whitening);
  SetRGBPalette(color_register, color.red, color.green, color.blue);
}

// Entry n points at register n mod (M - 1) for the first frames. A two-colour mode has no
// such register cycle, and its palette is left alone.
void CycleTrailColor(int max_color) {
  const int frame = FrameCount(world.finaleFrame);
  if (max_color > 1) SetPalette(frame, frame % (max_color - 1));
  SetColor(TrailColor(world.finaleFrame, max_color));
}

// The text falls from the top left under gravity, bounces on the floor and drifts right,
// drawn every frame without erasing so that it leaves a trail. A key ends it early.
void BounceVerdictText(const Verdict& verdict) {
  const int max_color = GetMaxColor();
  const double floor_y = GetMaxY() - 2 * max_color;
  world.playerX = 2 * max_color;
  world.playerY = 2 * max_color;
  world.playerVX = kTextStartVX;
  world.playerVY = 0.0;
  world.finaleFrame = 0;
  const auto frame_pause_ms = static_cast<std::uint16_t>(2 * world.delayMs);
  while (true) {
    Delay(frame_pause_ms);
    CycleTrailColor(max_color);
    world.finaleFrame = static_cast<std::int16_t>(world.finaleFrame + 1);
    world.playerVY += kTextGravity;
    if (world.soundOn) {
      const double speed = std::sqrt(world.playerVY * world.playerVY + world.playerVX * world.playerVX);
      Sound(static_cast<std::uint16_t>(Round(speed) * verdict.tone_per_speed_hz));
    }
    world.playerX += world.playerVX / world.precision;
    world.playerY += world.playerVY / world.precision;
    if (world.playerY > floor_y) Bounce(world.playerY, world.playerVY);
    OutTextXY(Round(world.playerX), Round(world.playerY), verdict.text);
    if (world.playerX > GetMaxX() || KeyPressed()) return;
  }
}

}  // namespace

Verdict ChooseVerdict(double player_thrust, double orb_thrust) {
  constexpr std::uint16_t kPlayerTone_hz = 50;
  constexpr std::uint16_t kTieTone_hz = 35;
  constexpr std::uint16_t kOrbTone_hz = 25;
  const bool player_won = player_thrust >= kWinningThrust;
  const bool orb_won = orb_thrust >= kWinningThrust;
  if (player_won && !orb_won) return {"You win!", 'Y', kPlayerTone_hz};
  if (player_won && orb_won) return {"There is a tie!", 'T', kTieTone_hz};
  return {"Orb wins!", 'O', kOrbTone_hz};
}

int TrailColor(std::int16_t finale_frame, int max_color) {
  const int color = FrameCount(finale_frame) % max_color;
  return color == 0 ? 1 : color;
}

// Register M div 2 is loaded by both loops and keeps the upper loop's pure colour.
void LoadVerdictPalette(char verdict_letter) {
  const int max_color = GetMaxColor();
  const int middle = max_color / 2;
  for (int color_register = 0; color_register <= middle; ++color_register) {
    SetVerdictRegister(verdict_letter, color_register, (kDoubleIntensity * color_register) / max_color, 0);
  }
  for (int color_register = middle; color_register <= max_color; ++color_register) {
    const int whitening = std::min((kDoubleIntensity * (color_register - middle)) / max_color, kFullIntensity);
    SetVerdictRegister(verdict_letter, color_register, kFullIntensity, whitening);
  }
}

// Keys waiting from the point sequence are dropped; the key that ends the animation is kept.
void EndMatch() {
  while (KeyPressed()) ReadKey();
  DrawArena();
  const Verdict verdict = ChooseVerdict(world.playerThrust, world.orbThrust);
  LoadVerdictPalette(verdict.letter);
  BounceVerdictText(verdict);
  if (KeyPressed()) world.lastKey = ReadKey();
  NoSound();
  ShowPrevailer(verdict.letter);
  Delay(kVerdictScreenHold_ms);
  DrawArena();
}

}  // namespace zoomling
