#pragma once
// One motion step of a body: gravity, advance by velocity / precision, damped bounces off the arena limits.

namespace zoomling {

void MovePlayer();
void MoveOrb();

}  // namespace zoomling
