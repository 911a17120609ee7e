#pragma once
// What a key of the real keyboard means to the emulated PC, whatever shows it: a BIOS keystroke,
// a host action or nothing of its own (a printable key, whose character comes as text), as the
// player's key bindings have it. A host
// names its keys as PcKey; the rest is the same for every host.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/input/key_bindings.h"
#include "shell/platform/pc.h"

namespace zoomling {

// The keys that mean something other than their character: the grey keys and the keypad by their
// places on the keyboard, the function keys.
enum class PcKey {
  kEscape,
  kEnter,
  kBackspace,
  kTab,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kKeypad0,
  kKeypad1,
  kKeypad2,
  kKeypad3,
  kKeypad4,
  kKeypad5,
  kKeypad6,
  kKeypad7,
  kKeypad8,
  kKeypad9,
  kKeypadPeriod,
  kKeypadMinus,
  kKeypadPlus,
  kKeypadMultiply,
  kKeypadDivide,
  kKeypadEnter,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
};

struct KeyDown {
  std::optional<PcKey> key;  // nothing: a key that only types its character
  char letter = 0;           // 'a' ... 'z' where the layout puts a letter on the key, else 0
  char character = 0;        // what the layout types on the key without Shift, when it is ASCII
  bool ctrl = false;
  bool alt = false;
};

enum class HostKeyAction { kNone, kToggleFullscreen, kScreenshot, kMenu, kShare };

struct KeyDownMeaning {
  std::optional<Keystroke> keystroke;
  HostKeyAction host_action = HostKeyAction::kNone;
  // The text input that follows this key (the keypad's digits under NumLock, for one) belongs to
  // the key and is not delivered again.
  bool owns_its_text = false;
  std::optional<GameAction> action;  // the game's action the keystroke presses, if any
};

// The key's name in the key map (key_bindings.h); empty for a key it cannot name.
std::string NameOfKey(const KeyDown& key);

KeyDownMeaning MeaningOfKeyDown(const KeyDown& key, const KeyBindings& bindings = KeyBindings());

// The characters of a text input as code page 437 keystrokes; characters that code page 437
// lacks (and malformed UTF-8) give nothing, and so does a character whose action the bindings
// gave to another key.
std::vector<Keystroke> KeystrokesOfText(std::string_view utf8, const KeyBindings& bindings = KeyBindings());

}  // namespace zoomling
