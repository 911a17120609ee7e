#pragma once
// Ending the program unwinds to the entry point, so every open output is closed properly.

namespace zoomling {

struct ProgramExit {
  int exit_status = 0;
};

}  // namespace zoomling
