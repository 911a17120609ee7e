#pragma once
// The names of keystrokes in scripts and recordings, both ways.

#include <optional>
#include <string>
#include <string_view>

#include "shell/platform/pc.h"

namespace zoomling {

// "y", "?", "Esc", "Enter", "Tab", "Backspace", "Space", "Up", ..., "KP5", "F1" ... "F10",
// and "Ctrl+A" ... "Ctrl+Z" for the control codes 1 to 26.
std::optional<Keystroke> KeystrokeFromName(std::string_view name);

// The script name of a keystroke; empty when it has none (a code page 437 character beyond ASCII,
// which a recording writes with `type` instead).
std::string NameOfKeystroke(Keystroke keystroke);

}  // namespace zoomling
