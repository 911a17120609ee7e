#include "hosts/browser/browser_keys.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace zoomling {
namespace {

constexpr std::array<std::pair<std::string_view, PcKey>, 42> kCodes = {{
    {"Escape", PcKey::kEscape},
    {"Enter", PcKey::kEnter},
    {"Backspace", PcKey::kBackspace},
    {"Tab", PcKey::kTab},
    {"ArrowUp", PcKey::kUp},
    {"ArrowDown", PcKey::kDown},
    {"ArrowLeft", PcKey::kLeft},
    {"ArrowRight", PcKey::kRight},
    {"Home", PcKey::kHome},
    {"End", PcKey::kEnd},
    {"PageUp", PcKey::kPageUp},
    {"PageDown", PcKey::kPageDown},
    {"Insert", PcKey::kInsert},
    {"Delete", PcKey::kDelete},
    {"Numpad0", PcKey::kKeypad0},
    {"Numpad1", PcKey::kKeypad1},
    {"Numpad2", PcKey::kKeypad2},
    {"Numpad3", PcKey::kKeypad3},
    {"Numpad4", PcKey::kKeypad4},
    {"Numpad5", PcKey::kKeypad5},
    {"Numpad6", PcKey::kKeypad6},
    {"Numpad7", PcKey::kKeypad7},
    {"Numpad8", PcKey::kKeypad8},
    {"Numpad9", PcKey::kKeypad9},
    {"NumpadDecimal", PcKey::kKeypadPeriod},
    {"NumpadSubtract", PcKey::kKeypadMinus},
    {"NumpadAdd", PcKey::kKeypadPlus},
    {"NumpadMultiply", PcKey::kKeypadMultiply},
    {"NumpadDivide", PcKey::kKeypadDivide},
    {"NumpadEnter", PcKey::kKeypadEnter},
    {"F1", PcKey::kF1},
    {"F2", PcKey::kF2},
    {"F3", PcKey::kF3},
    {"F4", PcKey::kF4},
    {"F5", PcKey::kF5},
    {"F6", PcKey::kF6},
    {"F7", PcKey::kF7},
    {"F8", PcKey::kF8},
    {"F9", PcKey::kF9},
    {"F10", PcKey::kF10},
    {"F11", PcKey::kF11},
    {"F12", PcKey::kF12},
}};

std::optional<PcKey> KeyOfCode(std::string_view code) {
  for (const auto& [key_code, key] : kCodes) {
    if (key_code == code) return key;
  }
  return std::nullopt;
}

char LetterOf(std::string_view key) {
  if (key.size() != 1) return 0;
  const char letter = key.front();
  if (letter >= 'a' && letter <= 'z') return letter;
  if (letter >= 'A' && letter <= 'Z') return static_cast<char>(letter - 'A' + 'a');
  return 0;
}

// KeyboardEvent.key is a character or the name of a key ("Shift", "Dead"); a character is one
// code point.
bool IsOneCharacter(std::string_view key) {
  int code_points = 0;
  for (const char byte : key) {
    if ((static_cast<std::uint8_t>(byte) & 0xC0) != 0x80) ++code_points;
  }
  return code_points == 1;
}

}  // namespace

PageKeyMeaning MeaningOfPageKey(const PageKeyEvent& event, const KeyBindings& bindings) {
  const std::optional<PcKey> key = KeyOfCode(event.code);
  const char letter = LetterOf(event.key);
  const char character = letter != 0 ? letter : event.key.size() == 1 && !key ? event.key.front() : '\0';
  const KeyDownMeaning meaning = MeaningOfKeyDown(
      KeyDown{.key = key, .letter = letter, .character = character, .ctrl = event.ctrl, .alt = event.alt}, bindings);
  // Ctrl or Alt alone, or the system key, makes a browser's shortcut (Ctrl+W, Alt+Left): the
  // browser keeps it, so a player can always leave. Ctrl with Alt is AltGr, which types.
  const bool browser_shortcut = event.meta || event.ctrl != event.alt;
  PageKeyMeaning page_meaning;
  switch (meaning.host_action) {
    case HostKeyAction::kToggleFullscreen:
      page_meaning.host_action = HostKeyAction::kToggleFullscreen;
      page_meaning.prevent_default = true;
      return page_meaning;
    case HostKeyAction::kMenu:
    case HostKeyAction::kShare:
      page_meaning.host_action = meaning.host_action;
      page_meaning.prevent_default = true;
      return page_meaning;
    case HostKeyAction::kScreenshot:  // the browser's own tools are on F12
    case HostKeyAction::kNone:
      break;
  }
  if (meaning.keystroke) {
    page_meaning.keystrokes.push_back(*meaning.keystroke);
  } else if (!meaning.owns_its_text && !browser_shortcut && IsOneCharacter(event.key)) {
    page_meaning.keystrokes = KeystrokesOfText(event.key, bindings);
  }
  page_meaning.prevent_default = !page_meaning.keystrokes.empty() && !browser_shortcut;
  return page_meaning;
}

}  // namespace zoomling
