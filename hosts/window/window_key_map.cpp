#include "hosts/window/window_key_map.h"

#include <array>
#include <utility>

#include "shell/platform/cp437.h"
#include "shell/platform/keyboard.h"
#include "shell/platform/scan_codes.h"

namespace zoomling {
namespace {

constexpr std::uint8_t kFirstControlCode = 1;  // Ctrl+A

constexpr Keystroke Character(std::uint8_t code) { return Keystroke{code, false}; }
constexpr Keystroke Extended(std::uint8_t code) { return Keystroke{code, true}; }

KeyDownMeaning Delivers(Keystroke keystroke) { return KeyDownMeaning{keystroke, HostKeyAction::kNone, true}; }
KeyDownMeaning HostAction(HostKeyAction action) { return KeyDownMeaning{std::nullopt, action, true}; }

// The keypad by its physical keys, so that NumLock never turns the thrusters into digits.
std::optional<Keystroke> KeypadKeystroke(SDL_Scancode scancode) {
  static constexpr std::array<std::pair<SDL_Scancode, Keystroke>, 16> kKeypad = {{
      {SDL_SCANCODE_KP_8, Extended(scan_code::kUp)},
      {SDL_SCANCODE_KP_2, Extended(scan_code::kDown)},
      {SDL_SCANCODE_KP_4, Extended(scan_code::kLeft)},
      {SDL_SCANCODE_KP_6, Extended(scan_code::kRight)},
      {SDL_SCANCODE_KP_7, Extended(scan_code::kHome)},
      {SDL_SCANCODE_KP_1, Extended(scan_code::kEnd)},
      {SDL_SCANCODE_KP_9, Extended(scan_code::kPgUp)},
      {SDL_SCANCODE_KP_3, Extended(scan_code::kPgDn)},
      {SDL_SCANCODE_KP_0, Extended(scan_code::kIns)},
      {SDL_SCANCODE_KP_PERIOD, Extended(scan_code::kDel)},
      {SDL_SCANCODE_KP_5, Extended(scan_code::kKeypad5)},
      {SDL_SCANCODE_KP_MINUS, Character('-')},
      {SDL_SCANCODE_KP_PLUS, Character('+')},
      {SDL_SCANCODE_KP_MULTIPLY, Character('*')},
      {SDL_SCANCODE_KP_DIVIDE, Character('/')},
      {SDL_SCANCODE_KP_ENTER, Character(kEnterKey)},
  }};
  for (const auto& [keypad_scancode, keystroke] : kKeypad) {
    if (keypad_scancode == scancode) return keystroke;
  }
  return std::nullopt;
}

std::optional<Keystroke> GreyKeystroke(SDL_Keycode sym) {
  static constexpr std::array<std::pair<SDL_Keycode, Keystroke>, 14> kGrey = {{
      {SDLK_ESCAPE, Character(kEscKey)},
      {SDLK_RETURN, Character(kEnterKey)},
      {SDLK_BACKSPACE, Character(kBackspaceKey)},
      {SDLK_TAB, Character(kTabKey)},
      {SDLK_UP, Extended(scan_code::kUp)},
      {SDLK_DOWN, Extended(scan_code::kDown)},
      {SDLK_LEFT, Extended(scan_code::kLeft)},
      {SDLK_RIGHT, Extended(scan_code::kRight)},
      {SDLK_HOME, Extended(scan_code::kHome)},
      {SDLK_END, Extended(scan_code::kEnd)},
      {SDLK_PAGEUP, Extended(scan_code::kPgUp)},
      {SDLK_PAGEDOWN, Extended(scan_code::kPgDn)},
      {SDLK_INSERT, Extended(scan_code::kIns)},
      {SDLK_DELETE, Extended(scan_code::kDel)},
  }};
  for (const auto& [grey_sym, keystroke] : kGrey) {
    if (grey_sym == sym) return keystroke;
  }
  return std::nullopt;
}

std::optional<Keystroke> FunctionKeystroke(SDL_Keycode sym) {
  static constexpr std::array<SDL_Keycode, 10> kFunctionKeys = {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4, SDLK_F5,
                                                                SDLK_F6, SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10};
  for (std::size_t index = 0; index < kFunctionKeys.size(); ++index) {
    if (kFunctionKeys[index] == sym) return Extended(static_cast<std::uint8_t>(scan_code::kF1 + index));
  }
  return std::nullopt;
}

bool IsEnter(const SDL_Keysym& key) { return key.sym == SDLK_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER; }

}  // namespace

KeyDownMeaning MeaningOfKeyDown(const SDL_Keysym& key) {
  const bool alt = (key.mod & KMOD_ALT) != 0;
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  if (alt && IsEnter(key)) return HostAction(HostKeyAction::kToggleFullscreen);
  if (key.sym == SDLK_F11) return HostAction(HostKeyAction::kToggleFullscreen);
  if (key.sym == SDLK_F12) return HostAction(HostKeyAction::kScreenshot);
  if (auto keystroke = KeypadKeystroke(key.scancode)) return Delivers(*keystroke);
  if (auto keystroke = GreyKeystroke(key.sym)) return Delivers(*keystroke);
  if (auto keystroke = FunctionKeystroke(key.sym)) return Delivers(*keystroke);
  // Ctrl with Alt is AltGr on some systems, which types a character of its own.
  if (ctrl && !alt && key.sym >= SDLK_a && key.sym <= SDLK_z) {
    return Delivers(Character(static_cast<std::uint8_t>(kFirstControlCode + (key.sym - SDLK_a))));
  }
  return KeyDownMeaning{};
}

std::vector<Keystroke> KeystrokesOfText(std::string_view utf8) {
  std::vector<Keystroke> keystrokes;
  while (!utf8.empty()) {
    const std::optional<char32_t> code_point = TakeUtf8Character(utf8);
    if (!code_point) continue;
    if (const std::optional<std::uint8_t> code = UnicodeToCp437(*code_point)) {
      keystrokes.push_back(Character(*code));
    }
  }
  return keystrokes;
}

}  // namespace zoomling
