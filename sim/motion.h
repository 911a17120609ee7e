#pragma once
// One motion step of a body: gravity, advance by velocity / precision, damped bounces off the arena limits.

namespace zoomling {

void MovePlayer();
void MoveOrb();

// The damped bounce off a limit along one axis: the velocity turns back at nine tenths and the
// position is pushed back by it.
void Bounce(double& position, double& velocity);

}  // namespace zoomling
