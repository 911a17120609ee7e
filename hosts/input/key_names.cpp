/*
 * Converts keystrokes to names and back by the same three steps: a table of named keys, then
 * printable characters that stand for themselves, then "Ctrl+" with a capital for the codes 1 to
 * 26. A name or keystroke that fits none of them gives an empty result.
 */
#include "hosts/input/key_names.h"

#include <array>

#include "shell/platform/keyboard.h"
#include "shell/platform/scan_codes.h"

namespace zoomling {
namespace {

struct NamedKey {
  std::string_view name;
  Keystroke keystroke;
};

constexpr std::array<NamedKey, 26> kNamedKeys = {{
    {"Esc", {kEscKey, false}},
    {"Enter", {kEnterKey, false}},
    {"Tab", {kTabKey, false}},
    {"Backspace", {kBackspaceKey, false}},
    {"Space", {' ', false}},
    {"Up", {scan_code::kUp, true}},
    {"Down", {scan_code::kDown, true}},
    {"Left", {scan_code::kLeft, true}},
    {"Right", {scan_code::kRight, true}},
    {"Home", {scan_code::kHome, true}},
    {"End", {scan_code::kEnd, true}},
    {"PgUp", {scan_code::kPgUp, true}},
    {"PgDn", {scan_code::kPgDn, true}},
    {"Ins", {scan_code::kIns, true}},
    {"Del", {scan_code::kDel, true}},
    {"KP5", {scan_code::kKeypad5, true}},
    {"F1", {scan_code::kF1, true}},
    {"F2", {scan_code::kF2, true}},
    {"F3", {scan_code::kF3, true}},
    {"F4", {scan_code::kF4, true}},
    {"F5", {scan_code::kF5, true}},
    {"F6", {scan_code::kF6, true}},
    {"F7", {scan_code::kF7, true}},
    {"F8", {scan_code::kF8, true}},
    {"F9", {scan_code::kF9, true}},
    {"F10", {scan_code::kF10, true}},
}};

constexpr std::string_view kControlPrefix = "Ctrl+";
// Starts after the space, which goes by "Space" in the table.
constexpr std::uint8_t kFirstPrintable = '!';
constexpr std::uint8_t kLastPrintable = '~';
constexpr std::uint8_t kControlA = 1;
constexpr std::uint8_t kControlZ = 26;

bool IsPrintable(std::uint8_t code) { return code >= kFirstPrintable && code <= kLastPrintable; }

}  // namespace

std::optional<Keystroke> KeystrokeFromName(std::string_view name) {
  for (const NamedKey& key : kNamedKeys) {
    if (key.name == name) return key.keystroke;
  }
  if (name.size() == 1 && IsPrintable(static_cast<std::uint8_t>(name[0]))) {
    return Keystroke{static_cast<std::uint8_t>(name[0]), false};
  }
  // The length is checked too, so exactly one character follows the prefix. "Ctrl+C" gives 'C' -
  // 'A' + 1 = 3; a small letter, as in "Ctrl+c", gives nothing.
  if (name.size() == kControlPrefix.size() + 1 && name.starts_with(kControlPrefix)) {
    const char letter = name.back();
    if (letter >= 'A' && letter <= 'Z') return Keystroke{static_cast<std::uint8_t>(letter - 'A' + kControlA), false};
  }
  return std::nullopt;
}

std::string NameOfKeystroke(Keystroke keystroke) {
  for (const NamedKey& key : kNamedKeys) {
    if (key.keystroke.code == keystroke.code && key.keystroke.extended == keystroke.extended) {
      return std::string(key.name);
    }
  }
  // An extended keystroke stops here, or its scan code would be taken for a character below.
  if (keystroke.extended) return {};
  if (IsPrintable(keystroke.code)) return std::string(1, static_cast<char>(keystroke.code));
  if (keystroke.code >= kControlA && keystroke.code <= kControlZ) {
    return std::string(kControlPrefix) + static_cast<char>('A' + keystroke.code - kControlA);
  }
  return {};
}

}  // namespace zoomling
