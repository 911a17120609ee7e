/*
 * Turns a browser key event into PC keystrokes or an action for the host, and converts changed key
 * and pad bindings to lines of text and back. An event is first reduced to a KeyDown, which the
 * shared key map interprets with the player's bindings; only when that gives no keystroke may the
 * event's own text be typed. The result also says whether the browser's handling is to be
 * suppressed. The functions keep no state between calls.
 */
#include "hosts/browser/browser_keys.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace zoomling {
namespace {

// Letters and the main row's digits are absent, so they are recognised by the text the layout
// gives them. The array size must match the entries: a spare element would have an empty name and
// match an event with an empty code.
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

// Folds ASCII capitals to lower case, so "Q" gives 'q'; anything else, including a key's name such
// as "Shift", gives 0.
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
    // UTF-8 continuation bytes have the top bits 10 and are not counted: "é" is two bytes but one
    // code point, "Dead" is four, and an empty string is none.
    if ((static_cast<std::uint8_t>(byte) & 0xC0) != 0x80) ++code_points;
  }
  return code_points == 1;
}

}  // namespace

KeyDown KeyDownOfPageKey(const PageKeyEvent& event) {
  const std::optional<PcKey> key = KeyOfCode(event.code);
  const char letter = LetterOf(event.key);
  // A key found by its code gives no character here: Numpad8 with the text "8" leaves '\0', while
  // "?" from a key outside the table gives '?'.
  const char character = letter != 0 ? letter : event.key.size() == 1 && !key ? event.key.front() : '\0';
  return KeyDown{.key = key, .letter = letter, .character = character, .ctrl = event.ctrl, .alt = event.alt};
}

PageKeyMeaning MeaningOfPageKey(const PageKeyEvent& event, const KeyBindings& bindings) {
  const KeyDownMeaning meaning = MeaningOfKeyDown(KeyDownOfPageKey(event), bindings);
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
    // Leaves host_action at kNone and goes on as for an ordinary key.
    case HostKeyAction::kScreenshot:  // the browser's own tools are on F12
    case HostKeyAction::kNone:
      break;
  }
  page_meaning.action = meaning.action;
  // A mapped keystroke goes to the game even when browser_shortcut is set; typed text does not.
  if (meaning.keystroke) {
    page_meaning.keystrokes.push_back(*meaning.keystroke);
  } else if (!meaning.owns_its_text && !browser_shortcut && IsOneCharacter(event.key)) {
    page_meaning.keystrokes = KeystrokesOfText(event.key, bindings);
  }
  // A key that yields no keystrokes stays with the browser, as does a shortcut even if it yielded
  // one.
  page_meaning.prevent_default = !page_meaning.keystrokes.empty() && !browser_shortcut;
  return page_meaning;
}

namespace {
constexpr std::string_view kKeysWord = "keys";
constexpr std::string_view kPadWord = "pad";
}  // namespace

// Bindings still at their defaults produce no lines, so an unchanged map gives an empty string.
std::string KeyMapText(const KeyBindings& keys, const PadBindings& pad) {
  std::string text;
  for (const BindingLine& line : ChangedBindings(keys, pad)) {
    text += std::string(line.pad ? kPadWord : kKeysWord) + " " + line.action + " " + line.value + "\n";
  }
  return text;
}

void ReadKeyMapText(std::string_view text, KeyBindings& keys, PadBindings& pad) {
  std::vector<BindingLine> lines;
  while (!text.empty()) {
    // The last line may lack its newline: find then gives npos, and the two min calls keep the cut
    // within the text.
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    const std::size_t first_space = line.find(' ');
    const std::size_t second_space = line.find(' ', first_space == std::string_view::npos ? 0 : first_space + 1);
    // Two spaces are required, so a line such as "volume 40" is skipped. For "pad stop south" the
    // spaces are at 3 and 8, giving "stop" and "south"; any further spaces stay in the value.
    if (first_space == std::string_view::npos || second_space == std::string_view::npos) continue;
    const std::string_view word = line.substr(0, first_space);
    if (word != kKeysWord && word != kPadWord) continue;
    lines.push_back({.pad = word == kPadWord,
                     .action = std::string(line.substr(first_space + 1, second_space - first_space - 1)),
                     .value = std::string(line.substr(second_space + 1))});
  }
  BindLines(lines, keys, pad);
}

}  // namespace zoomling
