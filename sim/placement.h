#pragma once
// Puts both bodies at rest at random places, well apart, inside the start square.

namespace zoomling {

void PlaceBodiesApart();

}  // namespace zoomling
