/*
 * Translates between written key names and keystrokes, in both directions, from one shared table.
 * Each direction searches the table first and then falls back on rules for single printable
 * characters and Ctrl letters. A name or keystroke that fits nothing gives an empty result, not an
 * exception.
 */
#include "hosts/common/key_names.h"

#include <array>

namespace zoomling {
namespace {

struct NamedKey {
  std::string_view name;
  Keystroke keystroke;
};

// The flag is part of the key's identity: code 72 with it is Up, without it the letter H.
constexpr std::array<NamedKey, 26> kNamedKeys = {{
    {"Esc", {27, false}},    {"Enter", {13, false}}, {"Tab", {9, false}},  {"Backspace", {8, false}},
    {"Space", {' ', false}}, {"Up", {72, true}},     {"Down", {80, true}}, {"Left", {75, true}},
    {"Right", {77, true}},   {"Home", {71, true}},   {"End", {79, true}},  {"PgUp", {73, true}},
    {"PgDn", {81, true}},    {"Ins", {82, true}},    {"Del", {83, true}},  {"KP5", {76, true}},
    {"F1", {59, true}},      {"F2", {60, true}},     {"F3", {61, true}},   {"F4", {62, true}},
    {"F5", {63, true}},      {"F6", {64, true}},     {"F7", {65, true}},   {"F8", {66, true}},
    {"F9", {67, true}},      {"F10", {68, true}},
}};

constexpr std::string_view kControlPrefix = "Ctrl+";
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
  // The cast turns a negative char into a value above 127, which the range refuses.
  if (name.size() == 1 && IsPrintable(static_cast<std::uint8_t>(name[0]))) {
    return Keystroke{static_cast<std::uint8_t>(name[0]), false};
  }
  if (name.size() == kControlPrefix.size() + 1 && name.starts_with(kControlPrefix)) {
    // Only capitals count, and the codes start at 1: Ctrl+C gives 'C' - 'A' + 1 = 3.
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
  if (keystroke.extended) return {};
  if (IsPrintable(keystroke.code)) return std::string(1, static_cast<char>(keystroke.code));
  // The table has already claimed 8, 9 and 13, so Ctrl+M reads as 13 but is written back as Enter.
  if (keystroke.code >= kControlA && keystroke.code <= kControlZ) {
    return std::string(kControlPrefix) + static_cast<char>('A' + keystroke.code - kControlA);
  }
  return {};
}

}  // namespace zoomling
