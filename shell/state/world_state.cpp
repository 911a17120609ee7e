/*
 * Defines the shared game record and clears it field by field, so a field added to the struct
 * needs its own line here.
 */
#include "shell/state/world_state.h"

namespace zoomling {

WorldState world;

void ResetWorldState() {
  world.textFile.Close();
  world.playerX = world.playerY = world.playerVX = world.playerVY = 0.0;
  world.orbX = world.orbY = world.orbVX = world.orbVY = 0.0;
  world.playerSpeed = world.orbSpeed = 0.0;
  world.playerThrust = world.orbThrust = 0.0;
  world.diagonalFactor = 0.0;
  world.lastKey = 0;
  world.swapBuffer = {};
  world.finaleFrame = 0;
  world.delayMs = 0;
  // Movement divides by this, so a run must set it before the first step.
  world.precision = 0.0;
  world.soundOn = world.proMode = world.demoMode = false;
  world.graphDriver = world.graphMode = world.helpPageCount = 0;
  world.descriptionGood = false;
  world.lineBuffer.clear();
  world.loopIndex = 0;
  world.logoStartTick = 0;
}

}  // namespace zoomling
