#pragma once
// What a key of the page's keyboard (a KeyboardEvent) is to the emulated PC: the common key map
// with the page's keys named by KeyboardEvent.code, and whether the page keeps the key from the
// browser.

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
};

PageKeyMeaning MeaningOfPageKey(const PageKeyEvent& event, const KeyBindings& bindings = KeyBindings());

}  // namespace zoomling
