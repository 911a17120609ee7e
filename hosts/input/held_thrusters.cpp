/*
 * Keeps the held keys in the order pressed, reduces them to one direction after each change, and
 * lets hold_ turn that direction into a keystroke or none.
 */
#include "hosts/input/held_thrusters.h"

#include <algorithm>

namespace zoomling {

bool IsStraight(PadDirection direction) {
  return direction == PadDirection::kUp || direction == PadDirection::kDown || direction == PadDirection::kLeft ||
         direction == PadDirection::kRight;
}

std::optional<Keystroke> HeldThrusters::Press(std::string_view key, PadDirection direction, std::int64_t now_us) {
  // A key pressed again moves to the end, so it is listed once and counts as the newest.
  std::erase_if(held_, [&](const auto& held) { return held.first == key; });
  held_.emplace_back(std::string(key), direction);
  return hold_.Point(Combined(), false, now_us);
}

std::optional<Keystroke> HeldThrusters::Release(std::string_view key, std::int64_t now_us) {
  const std::size_t before = held_.size();
  std::erase_if(held_, [&](const auto& held) { return held.first == key; });
  // Releasing a key that was not held leaves hold_ alone.
  if (held_.size() == before) return std::nullopt;
  return hold_.Point(Combined(), false, now_us);
}

void HeldThrusters::Clear() {
  held_.clear();
  hold_.Point(PadDirection::kNone, false, 0);
}

PadDirection HeldThrusters::Combined() const {
  int x = 0;
  int y = 0;
  // Later keys overwrite earlier ones: left then right gives x = 1, and releasing right brings
  // back -1.
  for (const auto& [key, direction] : held_) {
    if (direction == PadDirection::kLeft) x = -1;
    if (direction == PadDirection::kRight) x = 1;
    if (direction == PadDirection::kUp) y = -1;
    if (direction == PadDirection::kDown) y = 1;
  }
  return DirectionOfSteps(x, y);
}

}  // namespace zoomling
