#pragma once
// Ending the program unwinds to the entry point, so every open output is closed properly.

#include <cstdint>
#include <optional>

namespace zoomling {

struct ProgramExit {
  int exit_status = 0;
  // When the run ended, if that falls inside the step of virtual time under way (a script's quit or
  // the time limit inside a Delay or a long drawing call); otherwise the run ends where time stands.
  std::optional<std::uint64_t> at_us;
};

}  // namespace zoomling
