#pragma once
// The emulated PC's invariants, checked where a broken one would lose a key or show a wrong
// picture. A check is one comparison, cheap enough for every build; a broken invariant is a fault
// of the program, and the run ends as an internal error with its outputs closed whole.

#include <stdexcept>

namespace zoomling {

inline void CheckInvariant(bool holds, const char* what) {
  if (!holds) throw std::logic_error(what);
}

}  // namespace zoomling
