#include "sim/player_controls.h"

#include <cstdint>

#include "render/arena.h"
#include "shell/platform/keyboard.h"
#include "shell/world_state.h"
#include "sim/collision.h"

namespace zoomling {
namespace {

// Scan codes of the extended keys; a character with the same code acts the same.
constexpr std::uint8_t kHomeScan = 71;
constexpr std::uint8_t kUpScan = 72;
constexpr std::uint8_t kPgUpScan = 73;
constexpr std::uint8_t kLeftScan = 75;
constexpr std::uint8_t kRightScan = 77;
constexpr std::uint8_t kEndScan = 79;
constexpr std::uint8_t kDownScan = 80;
constexpr std::uint8_t kPgDnScan = 81;
constexpr std::uint8_t kInsScan = 82;
constexpr std::uint8_t kDelScan = 83;
constexpr std::uint8_t kF1Scan = 59;
constexpr std::uint8_t kF2Scan = 60;
constexpr std::uint8_t kF3Scan = 61;
constexpr std::uint8_t kF4Scan = 62;
constexpr std::uint8_t kF5Scan = 63;
constexpr std::uint8_t kF6Scan = 64;
constexpr std::uint8_t kF7Scan = 65;
constexpr std::uint8_t kF8Scan = 66;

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

// With nothing waiting, the code already in lastKey is acted on again.
void HandleExtendedKey() {
  while (KeyPressed()) world.lastKey = ReadKey();

  switch (world.lastKey) {
    case kUpScan:
      world.playerVY = world.playerVY - world.playerThrust;
      break;
    case kDownScan:
      world.playerVY = world.playerVY + world.playerThrust;
      break;
    case kLeftScan:
      world.playerVX = world.playerVX - world.playerThrust;
      break;
    case kRightScan:
      world.playerVX = world.playerVX + world.playerThrust;
      break;
    case kHomeScan:
      FireDiagonal(-1.0, -1.0);
      break;
    case kPgUpScan:
      FireDiagonal(-1.0, +1.0);
      break;
    case kEndScan:
      FireDiagonal(+1.0, -1.0);
      break;
    case kPgDnScan:
      FireDiagonal(+1.0, +1.0);
      break;
    case kInsScan:
      world.playerVX = 0.0;
      world.playerVY = 0.0;
      break;
    case kDelScan:
      ResetScreen();
      break;
    case kF1Scan:
      world.orbThrust = 0.0;
      break;
    case kF2Scan:
      ReversePolarity();
      break;
    case kF3Scan:
      ExchangeBodies();
      break;
    case kF4Scan:
      ExchangeThrusts();
      break;
    case kF5Scan:
      ForceCollision();
      break;
    case kF6Scan:
      world.diagonalFactor = kElectromagnetDiagonalFactor;
      break;
    case kF7Scan:
      world.playerVX = kTurboFactor * world.playerVX;
      world.playerVY = kTurboFactor * world.playerVY;
      break;
    case kF8Scan:
      world.demoMode = !world.demoMode;
      break;
    default:
      break;
  }
}

}  // namespace zoomling
