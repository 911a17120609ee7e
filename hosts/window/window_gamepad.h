#pragma once
// The game pads plugged in, through SDL's game controller API: their events become keystrokes by
// the shared pad map, and their held directions repeat on the wall clock. Pads come and go while
// the game runs; each one acts on its own.

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "hosts/input/pad_map.h"

namespace zoomling {

class WindowGamepads {
 public:
  // Nothing, after one line on stderr, when SDL has no game controller support here.
  static std::unique_ptr<WindowGamepads> Open();

  WindowGamepads(const WindowGamepads&) = delete;
  WindowGamepads& operator=(const WindowGamepads&) = delete;
  ~WindowGamepads();

  // Takes in a pad's event; other events are left alone.
  void Handle(const SDL_Event& event);
  // The keystrokes of the events taken in since the last call, then the held directions' repeats
  // due by now. The events of one report (a stick's two axes, a thumb rolled onto a corner of the
  // d-pad) count as one change, so letting go of a diagonal fires no straight thruster on the way.
  std::vector<Keystroke> Keystrokes(bool text_screen, std::int64_t wall_us);
  std::optional<std::int64_t> NextRepeatWall_us() const;
  bool any_plugged_in() const { return !pads_.empty(); }
  // The buttons newly pressed since the last Keystrokes, for the menu to give an action.
  std::vector<PadButton> PressedButtons() const;
  // Whether a pad asked for the menu (its Guide button, or Back and Start together) since the
  // last call.
  bool TakeMenuRequest() { return std::exchange(menu_requested_, false); }
  // The buttons' actions from now on (nothing: the defaults); the bindings outlive their use.
  void UseBindings(const PadBindings* bindings) { bindings_ = bindings; }

 private:
  WindowGamepads() = default;

  struct OpenPad {
    SDL_GameController* controller = nullptr;
    Pad pad;
    PadState now;
    // Each button as far as it went since the last keystrokes, so a tap inside one batch counts.
    PadState furthest;
  };

  void Add(int device_index);
  void Remove(SDL_JoystickID instance);

  std::map<SDL_JoystickID, OpenPad> pads_;
  const PadBindings* bindings_ = nullptr;
  bool menu_requested_ = false;
};

}  // namespace zoomling
