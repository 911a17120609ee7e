#pragma once
// The page's game pads (the Gamepad API, in its standard layout) and its touch keypad, through
// the shared pad map: both give the keystrokes the keyboard would, and their held directions
// repeat on the page's clock.

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "hosts/input/pad_map.h"

namespace zoomling {

class BrowserPads {
 public:
  // The keystrokes of what the pads and the touch keypad did since the last call, then the
  // repeats due by now.
  std::vector<Keystroke> Keystrokes(bool text_screen, std::int64_t wall_us);
  // When the host must look again, however long the game sleeps: at the next repeat and, while a
  // pad is connected (the Gamepad API is read, it sends no events), a frame on.
  std::optional<std::int64_t> NextLookWall_us(std::int64_t wall_us, std::int64_t frame_period_us) const;
  // The player's buttons; nothing: each button's own keystroke (as in the menu).
  void UseBindings(const PadBindings* bindings) { bindings_ = bindings; }
  // Whether the menu was asked for (a pad's Guide, or Back and Start; the keypad's menu key)
  // since the last call.
  bool TakeMenuRequest() { return std::exchange(menu_requested_, false); }
  // The buttons newly pressed at the last reading of the pads.
  const std::vector<PadButton>& pressed_buttons() const { return pressed_buttons_; }

 private:
  void ReadGamepads(bool text_screen, std::int64_t wall_us, std::vector<Keystroke>& keystrokes);
  void ReadTouches(bool text_screen, std::int64_t wall_us, std::vector<Keystroke>& keystrokes);

  std::map<long, Pad> gamepads_;  // by the Gamepad API's index
  std::optional<std::int64_t> gamepads_read_wall_us_;
  DirectionHold touched_thruster_;
  const PadBindings* bindings_ = nullptr;
  bool menu_requested_ = false;
  std::vector<PadButton> pressed_buttons_;
};

}  // namespace zoomling
