#pragma once
// The straight thrusters' keys as they are held: two held together fire the diagonal between
// them, and letting go of one fires the other's straight thruster at once, as a pad's d-pad
// does. The held thruster repeats as a pad's direction does, in place of the key's own repeat.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/input/pad_map.h"
#include "shell/platform/pc.h"

namespace zoomling {

// Up, down, left or right: a thruster whose key is held this way.
bool IsStraight(PadDirection direction);

class HeldThrusters {
 public:
  // A straight thruster's key pressed or let go; the keystroke to fire, if the thruster changed.
  std::optional<Keystroke> Press(std::string_view key, PadDirection direction, std::int64_t now_us);
  std::optional<Keystroke> Release(std::string_view key, std::int64_t now_us);
  std::optional<Keystroke> Repeat(std::int64_t now_us) { return hold_.Repeat(false, now_us); }
  std::optional<std::int64_t> next_repeat_us() const { return hold_.next_repeat_us(); }
  // Every key let go at once, firing nothing (the window lost the keyboard, the menu opened).
  void Clear();

 private:
  // On each axis the key pressed last counts.
  PadDirection Combined() const;

  std::vector<std::pair<std::string, PadDirection>> held_;  // in the order pressed
  DirectionHold hold_;
};

}  // namespace zoomling
