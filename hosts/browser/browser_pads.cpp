#include "hosts/browser/browser_pads.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "hosts/browser/browser_page.h"
#include "hosts/input/key_names.h"

namespace zoomling {
namespace {

// Where each PadButton, in its order, sits in the standard gamepad's Gamepad.buttons: the face
// buttons 0 to 3, the shoulders 4 and 5, the triggers 6 and 7, Back 8, Start 9, the d-pad 12 to
// 15, the centre (Guide) button 16. Its left stick is axes 0 and 1.
constexpr std::array<int, kPadButtons> kStandardButtonIndex = {0, 1, 2, 3, 8, 9, 4, 5, 6, 7, 12, 13, 14, 15, 16};
constexpr int kStickXAxis = 0;
constexpr int kStickYAxis = 1;
constexpr std::string_view kStandardMapping = "standard";
// The touch keypad's key that opens the menu, which is no key of the PC's.
constexpr std::string_view kMenuTouchKey = "Menu";
// The Gamepad API is read, not told: often enough for the shortest press, seldom enough that a
// busy game does not spend its time asking.
constexpr std::int64_t kGamepadReadInterval_us = 4 * kMicrosecondsPerMillisecond;

PadState StateOf(const EmscriptenGamepadEvent& gamepad) {
  PadState state;
  for (std::size_t button = 0; button < kPadButtons; ++button) {
    const int index = kStandardButtonIndex[button];
    if (index >= gamepad.numButtons) continue;
    const double pressed = gamepad.digitalButton[index] ? 1.0 : 0.0;
    state.buttons[button] = std::max(gamepad.analogButton[index], pressed);
  }
  if (gamepad.numAxes > kStickYAxis) {
    state.stick_x = gamepad.axis[kStickXAxis];
    state.stick_y = gamepad.axis[kStickYAxis];
  }
  return state;
}

struct Touch {
  std::string key_name;
  bool pressed = false;
};

// The touch keypad's presses and releases, in order, since the host last looked: a tap shorter
// than the game's sleep still counts.
std::vector<Touch>& WaitingTouches() {
  static std::vector<Touch> touches;
  return touches;
}

}  // namespace

std::vector<Keystroke> BrowserPads::Keystrokes(bool text_screen, std::int64_t wall_us) {
  std::vector<Keystroke> keystrokes;
  ReadTouches(text_screen, wall_us, keystrokes);
  ReadGamepads(text_screen, wall_us, keystrokes);
  if (const std::optional<Keystroke> keystroke = touched_thruster_.Repeat(text_screen, wall_us)) {
    keystrokes.push_back(*keystroke);
  }
  for (auto& [index, pad] : gamepads_) {
    if (const std::optional<Keystroke> keystroke = pad.Repeat(text_screen, wall_us)) keystrokes.push_back(*keystroke);
  }
  return keystrokes;
}

std::optional<std::int64_t> BrowserPads::NextLookWall_us(std::int64_t wall_us, std::int64_t frame_period_us) const {
  std::optional<std::int64_t> next_us = touched_thruster_.next_repeat_us();
  auto earliest = [&next_us](std::int64_t time_us) { next_us = next_us ? std::min(*next_us, time_us) : time_us; };
  if (!gamepads_.empty()) earliest(wall_us + frame_period_us);
  for (const auto& [index, pad] : gamepads_) {
    if (const std::optional<std::int64_t> repeat_us = pad.next_repeat_us()) earliest(*repeat_us);
  }
  return next_us;
}

void BrowserPads::ReadGamepads(bool text_screen, std::int64_t wall_us, std::vector<Keystroke>& keystrokes) {
  if (!zoomling_page_pad_seen()) return;
  if (gamepads_read_wall_us_ && wall_us - *gamepads_read_wall_us_ < kGamepadReadInterval_us) return;
  gamepads_read_wall_us_ = wall_us;
  pressed_buttons_.clear();
  std::map<long, Pad> connected;
  if (emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS) {
    for (int index = 0; index < emscripten_get_num_gamepads(); ++index) {
      EmscriptenGamepadEvent gamepad{};
      if (emscripten_get_gamepad_status(index, &gamepad) != EMSCRIPTEN_RESULT_SUCCESS || !gamepad.connected) continue;
      // A pad the browser cannot lay out as the standard gamepad has buttons of unknown places.
      if (std::string_view(gamepad.mapping) != kStandardMapping) continue;
      const auto known = gamepads_.find(gamepad.index);
      Pad pad = known != gamepads_.end() ? std::move(known->second) : Pad{};
      const PadState state = StateOf(gamepad);
      if (AsksForMenu(pad.state(), state)) menu_requested_ = true;
      for (std::size_t place = 0; place < kPadButtons; ++place) {
        const auto button = static_cast<PadButton>(place);
        if (IsPressed(state, button) && !IsPressed(pad.state(), button)) pressed_buttons_.push_back(button);
      }
      const std::vector<Keystroke> changed = pad.Change(state, text_screen, wall_us, bindings_);
      keystrokes.insert(keystrokes.end(), changed.begin(), changed.end());
      connected.emplace(gamepad.index, std::move(pad));
    }
  }
  gamepads_ = std::move(connected);
}

void BrowserPads::ReadTouches(bool text_screen, std::int64_t wall_us, std::vector<Keystroke>& keystrokes) {
  for (const Touch& touch : WaitingTouches()) {
    if (touch.key_name == kMenuTouchKey) {
      if (touch.pressed) menu_requested_ = true;
      continue;
    }
    const std::optional<Keystroke> keystroke = KeystrokeFromName(touch.key_name);
    if (!keystroke) continue;
    const PadDirection thruster = DirectionOfThruster(*keystroke);
    if (thruster == PadDirection::kNone) {
      if (touch.pressed) keystrokes.push_back(*keystroke);
      continue;
    }
    // The thruster last touched is the one held; letting go of another leaves it held.
    if (!touch.pressed && thruster != touched_thruster_.direction()) continue;
    const PadDirection held = touch.pressed ? thruster : PadDirection::kNone;
    if (const std::optional<Keystroke> fired = touched_thruster_.Point(held, text_screen, wall_us)) {
      keystrokes.push_back(*fired);
    }
  }
  WaitingTouches().clear();
}

}  // namespace zoomling

// The page's touch keypad: a key, by its script name ("Up", "Ins", "?"), pressed or let go.
extern "C" EMSCRIPTEN_KEEPALIVE void zoomling_touch(const char* key_name, int pressed) {
  zoomling::WaitingTouches().push_back({key_name, pressed != 0});
  if (key_name == zoomling::kMenuTouchKey && pressed != 0) zoomling_page_wake();
}
