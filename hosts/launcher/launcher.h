#pragma once
// Chooses the host from the environment, builds the machine and runs the program on it.

namespace zoomling {

// Returns the exit status of the run as the host contract gives it.
int RunOnHost(int argc, char** argv, void (*program)());

}  // namespace zoomling
