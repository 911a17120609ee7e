#pragma once
// The one record of all game state. Every procedure reads and writes its fields directly.

#include <array>
#include <cstdint>
#include <string>

#include "shell/platform/text_file.h"

namespace zoomling {

inline constexpr std::uint8_t kNeutralKey = 'a';
inline constexpr int kDescriptionLineCount = 10;

struct WorldState {
  // The two bodies.
  double playerX = 0.0;
  double playerY = 0.0;
  double playerVX = 0.0;
  double playerVY = 0.0;
  double orbX = 0.0;
  double orbY = 0.0;
  double orbVX = 0.0;
  double orbVY = 0.0;
  double playerSpeed = 0.0;
  double orbSpeed = 0.0;
  double playerThrust = 0.0;
  double orbThrust = 0.0;
  double diagonalFactor = 0.0;
  std::uint8_t lastKey = 0;
  std::array<double, 4> swapBuffer{};  // x, y, vx, vy
  std::int16_t finaleFrame = 0;

  // Settings and flags.
  std::int16_t delayMs = 0;
  double precision = 0.0;
  bool soundOn = false;
  bool proMode = false;
  bool demoMode = false;
  std::int16_t graphDriver = 0;
  std::int16_t graphMode = 0;
  std::int16_t helpPageCount = 0;

  // The start-up check and the exit sequence.
  bool descriptionGood = false;
  TextFile textFile;
  std::string lineBuffer;
  std::int16_t loopIndex = 0;
  std::uint32_t logoStartTick = 0;
};

// The single instance, from program start to program end.
extern WorldState world;

// Starts a run afresh: every field back to zero, false or empty (tests run several games).
void ResetWorldState();

}  // namespace zoomling
