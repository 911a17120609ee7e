/*
 * Gives the host the game to run and a reader that copies thrusts and settings from the world
 * state. A match counts as decided by thrust alone, not by Esc.
 */
#include "shell/main_program.h"
#include "shell/platform/host.h"
#include "shell/state/world_state.h"
#include "sim/match_end.h"

namespace {

zoomling::MatchReading ReadMatch() {
  using zoomling::world;
  return {.player_thrust = world.playerThrust,
          .orb_thrust = world.orbThrust,
          .decided = world.playerThrust >= zoomling::kWinningThrust || world.orbThrust >= zoomling::kWinningThrust,
          .delay_ms = world.delayMs,
          .precision = world.precision};
}

}  // namespace

int main(int argc, char** argv) { return zoomling::RunOnHost(argc, argv, zoomling::RunMainProgram, ReadMatch); }
