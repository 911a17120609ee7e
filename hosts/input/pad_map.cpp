/*
 * Turns successive states of a game pad into keystrokes. Pad::Change compares each state with the
 * one before, sends the bound action of each button newly pressed, then hands the direction of the
 * d-pad or stick to DirectionHold. That sends a keystroke when the direction changes and more from
 * Repeat, at the times KeyRepeat sets. All times are in microseconds and must come from one clock.
 * Pad::memory and Pad::Recall carry the held buttons, the direction and the next repeat over to
 * another Pad.
 */
#include "hosts/input/pad_map.h"

#include <cmath>
#include <numbers>
#include <string_view>
#include <utility>

#include "hosts/input/key_bindings.h"
#include "hosts/input/key_names.h"

namespace zoomling {
namespace {

// By PadDirection, kNone first.
constexpr std::array<std::string_view, 9> kThrusterKeys = {"",     "Up",  "PgUp", "Right", "PgDn",
                                                           "Down", "End", "Left", "Home"};
// Text screens get pages instead of lines, so up and both upper diagonals become "PgUp", and down
// with its diagonals "PgDn".
constexpr std::array<std::string_view, 9> kPageKeys = {"",     "PgUp", "PgUp", "Right", "PgDn",
                                                       "PgDn", "PgDn", "Left", "PgUp"};

constexpr int kSectors = 8;

PadDirection DirectionOfDpad(const PadState& state) {
  // Opposite buttons held together cancel: 1 - 1 = 0.
  const int x = int{IsPressed(state, PadButton::kDpadRight)} - int{IsPressed(state, PadButton::kDpadLeft)};
  const int y = int{IsPressed(state, PadButton::kDpadDown)} - int{IsPressed(state, PadButton::kDpadUp)};
  return DirectionOfSteps(x, y);
}

PadDirection DirectionOfStick(const PadState& state) {
  // Near the centre the angle means little, so a resting stick must not reach the sectors below.
  if (std::hypot(state.stick_x, state.stick_y) < kStickDeadZone) return PadDirection::kNone;
  // Clockwise from up, as the directions are numbered.
  const double turns = std::atan2(state.stick_x, -state.stick_y) / (2 * std::numbers::pi);
  // Rounds to the nearest eighth of a turn and brings negative ones into 0 to 7. Full left is
  // -0.25 turns, so -2, then 6, and with the 1 added for kNone direction 7, "Left". Straight down
  // may come as 4 or -4, and both give 4.
  const int sector = (static_cast<int>(std::lround(turns * kSectors)) + kSectors) % kSectors;
  return static_cast<PadDirection>(sector + 1);
}

}  // namespace

std::optional<Keystroke> KeystrokeOfDirection(PadDirection direction, bool text_screen) {
  const auto index = static_cast<std::size_t>(direction);
  return KeystrokeFromName(text_screen ? kPageKeys[index] : kThrusterKeys[index]);
}

// The way back from a keystroke to its place in kThrusterKeys, which is the direction's value.
PadDirection DirectionOfThruster(Keystroke keystroke) {
  for (std::size_t index = 0; index < kThrusterKeys.size(); ++index) {
    const std::optional<Keystroke> thruster = KeystrokeFromName(kThrusterKeys[index]);
    if (thruster && thruster->code == keystroke.code && thruster->extended == keystroke.extended) {
      return static_cast<PadDirection>(index);
    }
  }
  return PadDirection::kNone;
}

bool IsPressed(const PadState& state, PadButton button) {
  return state.buttons[static_cast<std::size_t>(button)] >= kButtonPressedAt;
}

bool AsksForMenu(const PadState& before, const PadState& now) {
  const auto chord = [](const PadState& state) {
    return IsPressed(state, PadButton::kBack) && IsPressed(state, PadButton::kStart);
  };
  // Compares with the state before, so holding the buttons asks once. Back and start may go down
  // one after the other; the state that completes the pair counts.
  return (chord(now) && !chord(before)) || (IsPressed(now, PadButton::kGuide) && !IsPressed(before, PadButton::kGuide));
}

// Both steps must be -1, 0 or 1, as they index the table unchecked. (1, -1) reads row 2, column 0:
// up right.
PadDirection DirectionOfSteps(int x, int y) {
  // By x + 1 and y + 1.
  static constexpr std::array<std::array<PadDirection, 3>, 3> kDirections = {{
      {PadDirection::kUpLeft, PadDirection::kLeft, PadDirection::kDownLeft},
      {PadDirection::kUp, PadDirection::kNone, PadDirection::kDown},
      {PadDirection::kUpRight, PadDirection::kRight, PadDirection::kDownRight},
  }};
  return kDirections[static_cast<std::size_t>(x + 1)][static_cast<std::size_t>(y + 1)];
}

PadDirection DirectionOf(const PadState& state) {
  const PadDirection dpad = DirectionOfDpad(state);
  // The stick counts only while the d-pad gives no direction.
  return dpad != PadDirection::kNone ? dpad : DirectionOfStick(state);
}

void KeyRepeat::Press(std::int64_t now_us) { next_us_ = now_us + kRepeatDelay_us; }

void KeyRepeat::Release() { next_us_.reset(); }

bool KeyRepeat::Due(std::int64_t now_us) {
  if (!next_us_ || now_us < *next_us_) return false;
  *next_us_ += kRepeatPeriod_us;
  // After a late call the missed repeats are dropped: due at 0 and asked at 2.5 periods, the next
  // is at 3.5, not a burst to catch up.
  if (*next_us_ <= now_us) *next_us_ = now_us + kRepeatPeriod_us;
  return true;
}

std::optional<Keystroke> DirectionHold::Point(PadDirection direction, bool text_screen, std::int64_t now_us) {
  // A held direction gives nothing here; its further keystrokes come from Repeat. A new direction
  // starts the full delay again.
  if (direction == direction_) return std::nullopt;
  direction_ = direction;
  const std::optional<Keystroke> keystroke = KeystrokeOfDirection(direction, text_screen);
  if (keystroke) {
    repeat_.Press(now_us);
  } else {
    repeat_.Release();
  }
  return keystroke;
}

std::optional<Keystroke> DirectionHold::Repeat(bool text_screen, std::int64_t now_us) {
  if (!repeat_.Due(now_us)) return std::nullopt;
  // Takes the screen as it is now, so a direction held across a change of screen goes on with the
  // new screen's key.
  return KeystrokeOfDirection(direction_, text_screen);
}

std::vector<Keystroke> Pad::Change(const PadState& state, bool text_screen, std::int64_t now_us,
                                   const PadBindings* bindings) {
  static const PadBindings kDefaults;
  if (bindings == nullptr) bindings = &kDefaults;
  std::vector<Keystroke> keystrokes;
  for (std::size_t index = 0; index < kPadButtons; ++index) {
    const auto button = static_cast<PadButton>(index);
    // Only the step from up to down counts, so buttons do not repeat while held. Their keystrokes
    // come in button order, before the direction's.
    if (!IsPressed(state_, button) && IsPressed(state, button)) {
      if (const std::optional<GameAction> action = bindings->ActionOf(button))
        keystrokes.push_back(KeystrokeOf(*action));
    }
  }
  // Must follow the loop, which still needs the old state.
  state_ = state;
  if (const std::optional<Keystroke> keystroke = hold_.Point(DirectionOf(state), text_screen, now_us)) {
    keystrokes.push_back(*keystroke);
  }
  return keystrokes;
}

// One bit for each button by its index in a 16-bit field, so the buttons must not outgrow sixteen.
PadMemory Pad::memory() const {
  PadMemory memory{.direction = hold_.direction(), .next_repeat_us = hold_.next_repeat_us()};
  for (std::size_t index = 0; index < kPadButtons; ++index) {
    if (IsPressed(state_, static_cast<PadButton>(index)))
      memory.pressed_buttons |= static_cast<std::uint16_t>(1U << index);
  }
  return memory;
}

// The buttons as fully pressed or let go: only whether each is pressed counts from here on.
void Pad::Recall(const PadMemory& memory) {
  // Buttons held at the time count as already down, so the next Change does not press them a
  // second time.
  state_ = PadState{};
  for (std::size_t index = 0; index < kPadButtons; ++index) {
    state_.buttons[index] = (memory.pressed_buttons >> index & 1U) != 0 ? 1.0 : 0.0;
  }
  hold_.Recall(memory.direction, memory.next_repeat_us);
}

}  // namespace zoomling
