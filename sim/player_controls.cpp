#include "sim/player_controls.h"

#include <cstdint>

#include "render/arena.h"
#include "shell/platform/keyboard.h"
#include "shell/platform/scan_codes.h"
#include "shell/state/world_state.h"
#include "sim/collision.h"

namespace zoomling {
namespace {

constexpr double kForcedCollisionOffset = 5.0;  // √50 apart: well within the collision distance
constexpr double kElectromagnetDiagonalFactor = 1.0;
constexpr double kTurboFactor = 2.0;

// A diagonal thruster gives each axis its share of the thrust, the vertical first.
void FireDiagonal(double vertical_sign, double horizontal_sign) {
  world.playerVY = world.playerVY + vertical_sign * (world.diagonalFactor * world.playerThrust);
  world.playerVX = world.playerVX + horizontal_sign * (world.diagonalFactor * world.playerThrust);
}

// Subtracting from zero negates exactly, and a zero thrust stays a plain zero rather than a
// negative zero that the result line would print as "-0.0".
void ReversePolarity() { world.orbThrust = 0.0 - world.orbThrust; }

void ExchangeBodies() {
  world.swapBuffer = {world.playerX, world.playerY, world.playerVX, world.playerVY};
  world.playerX = world.orbX;
  world.playerY = world.orbY;
  world.playerVX = world.orbVX;
  world.playerVY = world.orbVY;
  world.orbX = world.swapBuffer[0];
  world.orbY = world.swapBuffer[1];
  world.orbVX = world.swapBuffer[2];
  world.orbVY = world.swapBuffer[3];
}

void ExchangeThrusts() {
  world.swapBuffer[0] = world.playerThrust;
  world.playerThrust = world.orbThrust;
  world.orbThrust = world.swapBuffer[0];
}

// F5's scan code is also '?': the neutral key keeps the match loop from opening the help.
void ForceCollision() {
  world.orbX = world.playerX - kForcedCollisionOffset;
  world.orbY = world.playerY + kForcedCollisionOffset;
  world.lastKey = kNeutralKey;
  CheckCollision();
}

}  // namespace

// With nothing waiting, the code already in lastKey is acted on again. A character with the same
// code as a scan code acts as that key.
void HandleExtendedKey() {
  while (KeyPressed()) world.lastKey = ReadKey();

  switch (world.lastKey) {
    case scan_code::kUp:
      world.playerVY = world.playerVY - world.playerThrust;
      break;
    case scan_code::kDown:
      world.playerVY = world.playerVY + world.playerThrust;
      break;
    case scan_code::kLeft:
      world.playerVX = world.playerVX - world.playerThrust;
      break;
    case scan_code::kRight:
      world.playerVX = world.playerVX + world.playerThrust;
      break;
    case scan_code::kHome:
      FireDiagonal(-1.0, -1.0);
      break;
    case scan_code::kPgUp:
      FireDiagonal(-1.0, +1.0);
      break;
    case scan_code::kEnd:
      FireDiagonal(+1.0, -1.0);
      break;
    case scan_code::kPgDn:
      FireDiagonal(+1.0, +1.0);
      break;
    case scan_code::kIns:
      world.playerVX = 0.0;
      world.playerVY = 0.0;
      break;
    case scan_code::kDel:
      ResetScreen();
      break;
    case scan_code::kF1:
      world.orbThrust = 0.0;
      break;
    case scan_code::kF2:
      ReversePolarity();
      break;
    case scan_code::kF3:
      ExchangeBodies();
      break;
    case scan_code::kF4:
      ExchangeThrusts();
      break;
    case scan_code::kF5:
      ForceCollision();
      break;
    case scan_code::kF6:
      world.diagonalFactor = kElectromagnetDiagonalFactor;
      break;
    case scan_code::kF7:
      world.playerVX = kTurboFactor * world.playerVX;
      world.playerVY = kTurboFactor * world.playerVY;
      break;
    case scan_code::kF8:
      world.demoMode = !world.demoMode;
      break;
    default:
      break;
  }
}

}  // namespace zoomling
