#include "shell/main_program.h"
#include "shell/platform/host.h"
#include "shell/state/world_state.h"

namespace zoomling {

// A run that an earlier one in the same process left half way (a save state loaded, a restart)
// must not find its world: an open batch file, a help page count.
void RunFreshProgram() {
  ResetWorldState();
  RunMainProgram();
}

}  // namespace zoomling
