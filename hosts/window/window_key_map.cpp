/*
 * Turns an SDL key press into the KeyDown that the common key map works on. Two tables are asked
 * in turn, the keypad by physical key and then the other named keys by layout symbol; letter,
 * character and modifiers are filled in beside the result. The bindings play no part until the
 * finished KeyDown goes on to the shared MeaningOfKeyDown.
 */
#include "hosts/window/window_key_map.h"

#include <array>
#include <utility>

namespace zoomling {
namespace {

// The keypad by its physical keys, whatever NumLock makes of them.
std::optional<PcKey> KeypadKey(SDL_Scancode scancode) {
  // The array size must equal the number of rows: a spare element would be zero-filled and match
  // SDL_SCANCODE_UNKNOWN, which is 0.
  static constexpr std::array<std::pair<SDL_Scancode, PcKey>, 16> kKeypad = {{
      {SDL_SCANCODE_KP_0, PcKey::kKeypad0},
      {SDL_SCANCODE_KP_1, PcKey::kKeypad1},
      {SDL_SCANCODE_KP_2, PcKey::kKeypad2},
      {SDL_SCANCODE_KP_3, PcKey::kKeypad3},
      {SDL_SCANCODE_KP_4, PcKey::kKeypad4},
      {SDL_SCANCODE_KP_5, PcKey::kKeypad5},
      {SDL_SCANCODE_KP_6, PcKey::kKeypad6},
      {SDL_SCANCODE_KP_7, PcKey::kKeypad7},
      {SDL_SCANCODE_KP_8, PcKey::kKeypad8},
      {SDL_SCANCODE_KP_9, PcKey::kKeypad9},
      {SDL_SCANCODE_KP_PERIOD, PcKey::kKeypadPeriod},
      {SDL_SCANCODE_KP_MINUS, PcKey::kKeypadMinus},
      {SDL_SCANCODE_KP_PLUS, PcKey::kKeypadPlus},
      {SDL_SCANCODE_KP_MULTIPLY, PcKey::kKeypadMultiply},
      {SDL_SCANCODE_KP_DIVIDE, PcKey::kKeypadDivide},
      {SDL_SCANCODE_KP_ENTER, PcKey::kKeypadEnter},
  }};
  for (const auto& [keypad_scancode, key] : kKeypad) {
    if (keypad_scancode == scancode) return key;
  }
  return std::nullopt;
}

// The other keys by what the layout makes of them.
std::optional<PcKey> SymbolKey(SDL_Keycode sym) {
  static constexpr std::array<std::pair<SDL_Keycode, PcKey>, 26> kSymbols = {{
      {SDLK_ESCAPE, PcKey::kEscape}, {SDLK_RETURN, PcKey::kEnter},  {SDLK_BACKSPACE, PcKey::kBackspace},
      {SDLK_TAB, PcKey::kTab},       {SDLK_UP, PcKey::kUp},         {SDLK_DOWN, PcKey::kDown},
      {SDLK_LEFT, PcKey::kLeft},     {SDLK_RIGHT, PcKey::kRight},   {SDLK_HOME, PcKey::kHome},
      {SDLK_END, PcKey::kEnd},       {SDLK_PAGEUP, PcKey::kPageUp}, {SDLK_PAGEDOWN, PcKey::kPageDown},
      {SDLK_INSERT, PcKey::kInsert}, {SDLK_DELETE, PcKey::kDelete}, {SDLK_F1, PcKey::kF1},
      {SDLK_F2, PcKey::kF2},         {SDLK_F3, PcKey::kF3},         {SDLK_F4, PcKey::kF4},
      {SDLK_F5, PcKey::kF5},         {SDLK_F6, PcKey::kF6},         {SDLK_F7, PcKey::kF7},
      {SDLK_F8, PcKey::kF8},         {SDLK_F9, PcKey::kF9},         {SDLK_F10, PcKey::kF10},
      {SDLK_F11, PcKey::kF11},       {SDLK_F12, PcKey::kF12},
  }};
  for (const auto& [symbol, key] : kSymbols) {
    if (symbol == sym) return key;
  }
  return std::nullopt;
}

}  // namespace

KeyDown KeyDownOf(const SDL_Keysym& key) {
  KeyDown down;
  down.key = KeypadKey(key.scancode);
  // A keypad answer stands; the symbol table is asked only when the scancode is not in the keypad
  // table.
  if (!down.key) down.key = SymbolKey(key.sym);
  // The letter is set beside the character below, not instead of it: SDLK_c gives letter 'c' and
  // character 'c', whether or not Ctrl is held.
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) down.letter = static_cast<char>('a' + (key.sym - SDLK_a));
  // SDL names a printable key by what it types unshifted.
  if (!down.key && key.sym >= SDLK_SPACE && key.sym < SDLK_DELETE) down.character = static_cast<char>(key.sym);
  down.ctrl = (key.mod & KMOD_CTRL) != 0;
  down.alt = (key.mod & KMOD_ALT) != 0;
  return down;
}

KeyDownMeaning MeaningOfKeyDown(const SDL_Keysym& key, const KeyBindings& bindings) {
  // The KeyDown argument picks the overload from key_map.h, so this does not call itself.
  return MeaningOfKeyDown(KeyDownOf(key), bindings);
}

}  // namespace zoomling
