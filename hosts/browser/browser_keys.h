#pragma once
// What a key of the page's keyboard (a KeyboardEvent) is to the emulated PC: the common key map
// with the page's keys named by KeyboardEvent.code, and whether the page keeps the key from the
// browser.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/input/key_map.h"

namespace zoomling {

struct PageKeyEvent {
  std::string_view code;  // KeyboardEvent.code: the key's place ("Numpad8", "KeyA")
  std::string_view key;   // KeyboardEvent.key: what the layout makes of it ("8", "a", "ArrowUp")
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

struct PageKeyMeaning {
  std::vector<Keystroke> keystrokes;
  HostKeyAction host_action = HostKeyAction::kNone;
  // The browser does nothing of its own with the key (no scrolling, no shortcut).
  bool prevent_default = false;
  std::optional<GameAction> action;  // the game's action the keystroke presses, if any
};

PageKeyMeaning MeaningOfPageKey(const PageKeyEvent& event, const KeyBindings& bindings = KeyBindings());
// The key as the common key map knows it.
KeyDown KeyDownOfPageKey(const PageKeyEvent& event);

// The key map as the page keeps it in the browser's storage, a line for each action moved off its
// own key or button: "keys stop x", "pad stop south". Lines that cannot be used are left out.
std::string KeyMapText(const KeyBindings& keys, const PadBindings& pad);
void ReadKeyMapText(std::string_view text, KeyBindings& keys, PadBindings& pad);

}  // namespace zoomling
