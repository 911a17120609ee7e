#pragma once
// What a key of the real keyboard means to the emulated PC: a BIOS keystroke, a host action or
// nothing of its own (a printable key, whose character comes through the text input).

#include <SDL_keyboard.h>

#include <optional>
#include <string_view>
#include <vector>

#include "shell/platform/pc.h"

namespace zoomling {

enum class HostKeyAction { kNone, kToggleFullscreen, kScreenshot };

struct KeyDownMeaning {
  std::optional<Keystroke> keystroke;
  HostKeyAction host_action = HostKeyAction::kNone;
  // The text input that follows this key (the keypad's digits under NumLock, for one) belongs to
  // the key and is not delivered again.
  bool owns_its_text = false;
  friend bool operator==(const KeyDownMeaning&, const KeyDownMeaning&) = default;
};

KeyDownMeaning MeaningOfKeyDown(const SDL_Keysym& key);

// The characters of a text input event as code page 437 keystrokes; characters that code page
// 437 lacks (and malformed UTF-8) give nothing.
std::vector<Keystroke> KeystrokesOfText(std::string_view utf8);

}  // namespace zoomling
