/*
 * Turns key presses and text input into the keystrokes of the emulated PC. MeaningOfKeyDown tries
 * the host's keys, then Ctrl with a letter, then the player's bindings, then the fixed codes of
 * the special keys. A press that none of these claims comes back empty and leaves its character to
 * the text input, which KeystrokesOfText converts. The two share the bindings and split the work
 * through owns_its_text, so that a press is not delivered twice.
 */
#include "hosts/input/key_map.h"

#include <array>
#include <utility>

#include "shell/platform/cp437.h"
#include "shell/platform/keyboard.h"
#include "shell/platform/scan_codes.h"

namespace zoomling {
namespace {

constexpr std::uint8_t kFirstControlCode = 1;  // Ctrl+A

// The flag tells a character code from a scan code, since the same number can be either.
constexpr Keystroke Character(std::uint8_t code) { return Keystroke{code, false}; }
constexpr Keystroke Extended(std::uint8_t code) { return Keystroke{code, true}; }

// Owns its text, so a character the host also reports for this key does not arrive as a second
// keystroke.
KeyDownMeaning Delivers(Keystroke keystroke) { return KeyDownMeaning{keystroke, HostKeyAction::kNone, true, {}}; }
KeyDownMeaning HostAction(HostKeyAction action) { return KeyDownMeaning{std::nullopt, action, true, {}}; }

// By PcKey, in its order.
constexpr std::array<std::string_view, 42> kPcKeyNames = {
    "Esc", "Enter",   "Backspace", "Tab", "Up",  "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "Ins", "Del",
    "KP0", "KP1",     "KP2",       "KP3", "KP4", "KP5",  "KP6",  "KP7",   "KP8",  "KP9", "KP.",  "KP-",  "KP+", "KP*",
    "KP/", "KPEnter", "F1",        "F2",  "F3",  "F4",   "F5",   "F6",    "F7",   "F8",  "F9",   "F10",  "F11", "F12"};

// The keypad gives the grey keys' codes whatever NumLock says, so the thrusters never become digits.
constexpr std::array<std::pair<PcKey, Keystroke>, 30> kKeystrokes = {{
    {PcKey::kEscape, Character(kEscKey)},
    {PcKey::kEnter, Character(kEnterKey)},
    {PcKey::kBackspace, Character(kBackspaceKey)},
    {PcKey::kTab, Character(kTabKey)},
    {PcKey::kUp, Extended(scan_code::kUp)},
    {PcKey::kDown, Extended(scan_code::kDown)},
    {PcKey::kLeft, Extended(scan_code::kLeft)},
    {PcKey::kRight, Extended(scan_code::kRight)},
    {PcKey::kHome, Extended(scan_code::kHome)},
    {PcKey::kEnd, Extended(scan_code::kEnd)},
    {PcKey::kPageUp, Extended(scan_code::kPgUp)},
    {PcKey::kPageDown, Extended(scan_code::kPgDn)},
    {PcKey::kInsert, Extended(scan_code::kIns)},
    {PcKey::kDelete, Extended(scan_code::kDel)},
    {PcKey::kKeypad8, Extended(scan_code::kUp)},
    {PcKey::kKeypad2, Extended(scan_code::kDown)},
    {PcKey::kKeypad4, Extended(scan_code::kLeft)},
    {PcKey::kKeypad6, Extended(scan_code::kRight)},
    {PcKey::kKeypad7, Extended(scan_code::kHome)},
    {PcKey::kKeypad1, Extended(scan_code::kEnd)},
    {PcKey::kKeypad9, Extended(scan_code::kPgUp)},
    {PcKey::kKeypad3, Extended(scan_code::kPgDn)},
    {PcKey::kKeypad0, Extended(scan_code::kIns)},
    {PcKey::kKeypadPeriod, Extended(scan_code::kDel)},
    {PcKey::kKeypad5, Extended(scan_code::kKeypad5)},
    {PcKey::kKeypadMinus, Character('-')},
    {PcKey::kKeypadPlus, Character('+')},
    {PcKey::kKeypadMultiply, Character('*')},
    {PcKey::kKeypadDivide, Character('/')},
    {PcKey::kKeypadEnter, Character(kEnterKey)},
}};

// The order counts: KeystrokeOfKey adds the index to the scan code of F1, so F5 at index 4 gives
// kF1 + 4. F11 and F12 have no place in this run and no keystroke.
constexpr std::array<PcKey, 10> kFunctionKeys = {PcKey::kF1, PcKey::kF2, PcKey::kF3, PcKey::kF4, PcKey::kF5,
                                                 PcKey::kF6, PcKey::kF7, PcKey::kF8, PcKey::kF9, PcKey::kF10};

std::optional<Keystroke> KeystrokeOfKey(PcKey key) {
  for (const auto& [mapped_key, keystroke] : kKeystrokes) {
    if (mapped_key == key) return keystroke;
  }
  for (std::size_t index = 0; index < kFunctionKeys.size(); ++index) {
    if (kFunctionKeys[index] == key) return Extended(static_cast<std::uint8_t>(scan_code::kF1 + index));
  }
  return std::nullopt;
}

}  // namespace

std::string NameOfKey(const KeyDown& key) {
  // Special keys go first, so the keypad's plus is "KP+" and can be bound apart from the "+" of
  // the text keys. The names are indexed by the value of PcKey.
  if (key.key) return std::string(kPcKeyNames[static_cast<std::size_t>(*key.key)]);
  if (key.character == ' ') return "Space";
  if (key.character == ';') return "Semicolon";
  if (key.character > ' ' && key.character < 0x7f) return std::string(1, key.character);
  // No key goes by an empty name in the bindings, so such a press has no action and leaves its
  // character to the text input.
  return "";
}

KeyDownMeaning MeaningOfKeyDown(const KeyDown& key, const KeyBindings& bindings) {
  if (key.key) {
    const PcKey pc_key = *key.key;
    const bool enter = pc_key == PcKey::kEnter || pc_key == PcKey::kKeypadEnter;
    // Enter without Alt goes on to the steps below. Host actions are settled before the bindings,
    // so the player's choices cannot hide the menu or fullscreen.
    if ((key.alt && enter) || pc_key == PcKey::kF11) return HostAction(HostKeyAction::kToggleFullscreen);
    if (pc_key == PcKey::kF12) return HostAction(HostKeyAction::kScreenshot);
    if (pc_key == PcKey::kF10) return HostAction(HostKeyAction::kMenu);
    if (pc_key == PcKey::kF9) return HostAction(HostKeyAction::kShare);
  }
  // Ctrl with Alt is AltGr on some systems, which types a character of its own.
  if (key.ctrl && !key.alt && key.letter >= 'a' && key.letter <= 'z') {
    // Ctrl+A is 1, so Ctrl+C gives 1 + 2 = 3. This comes before the bindings: Ctrl+S sends its
    // control code and does not switch the sound.
    return Delivers(Character(static_cast<std::uint8_t>(kFirstControlCode + (key.letter - 'a'))));
  }
  // With the defaults a plain "s" finds kSound but is neither a special key nor overridden, so it
  // falls through to the empty meaning and arrives as text. "Space" is overridden and is delivered
  // here as the keystroke of kStop.
  const std::string name = NameOfKey(key);
  // A key that types its own action's character keeps typing it, Shift and all.
  if (const std::optional<GameAction> action = bindings.ActionOf(name);
      action && (key.key || bindings.Overridden(name))) {
    // Sends the keystroke the game knows the action by, whichever key was pressed: "Space" bound
    // to kStop sends Ins.
    KeyDownMeaning meaning = Delivers(KeystrokeOf(*action));
    meaning.action = action;
    return meaning;
  }
  // Claims the text as well, so a key whose action moved elsewhere stays silent and does not type
  // its old character.
  if (bindings.Released(name)) return KeyDownMeaning{std::nullopt, HostKeyAction::kNone, true, {}};
  if (key.key) {
    // For special keys without an action, such as Enter, Tab or the keypad's 5.
    if (const std::optional<Keystroke> keystroke = KeystrokeOfKey(*key.key)) return Delivers(*keystroke);
  }
  return KeyDownMeaning{};
}

std::vector<Keystroke> KeystrokesOfText(std::string_view utf8, const KeyBindings& bindings) {
  std::vector<Keystroke> keystrokes;
  while (!utf8.empty()) {
    // Takes the character off the front of utf8; the loop relies on this to end, also where the
    // bytes give no character.
    const std::optional<char32_t> code_point = TakeUtf8Character(utf8);
    if (!code_point) continue;
    // Catches characters that MeaningOfKeyDown cannot, as it sees the key without Shift: where '?'
    // is Shift and '/', a released "?" is stopped only here. Names of one character are ASCII, so
    // others skip the test.
    if (*code_point < 0x80 && bindings.Released(std::string(1, static_cast<char>(*code_point)))) continue;
    if (const std::optional<std::uint8_t> code = UnicodeToCp437(*code_point)) {
      keystrokes.push_back(Character(*code));
    }
  }
  return keystrokes;
}

}  // namespace zoomling
