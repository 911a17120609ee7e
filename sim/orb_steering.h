#pragma once
// The computer's opponent: attack or retreat by the speed rule, with its magnets' pulse lines.

namespace zoomling {

void SteerOrb();

}  // namespace zoomling
