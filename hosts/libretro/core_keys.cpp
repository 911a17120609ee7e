/*
 * Turns the frontend's key events into the PC's keystrokes and pairs the RetroPad's buttons with
 * the common pad's. A key event is first put to the common key map as a key, with its letter, Ctrl
 * and Alt. Only when the map finds no use for the key does the character that came with it count,
 * as UTF-8 text.
 */
#include "hosts/libretro/core_keys.h"

#include <array>
#include <string>
#include <utility>

#include "hosts/input/key_map.h"

namespace zoomling {
namespace {

// The count must match the rows. Were it larger, the rows left over would hold keycode 0, and
// RETROK_UNKNOWN would be found as a key.
constexpr std::array<std::pair<unsigned, PcKey>, 42> kKeys = {{
    {RETROK_ESCAPE, PcKey::kEscape},
    {RETROK_RETURN, PcKey::kEnter},
    {RETROK_BACKSPACE, PcKey::kBackspace},
    {RETROK_TAB, PcKey::kTab},
    {RETROK_UP, PcKey::kUp},
    {RETROK_DOWN, PcKey::kDown},
    {RETROK_LEFT, PcKey::kLeft},
    {RETROK_RIGHT, PcKey::kRight},
    {RETROK_HOME, PcKey::kHome},
    {RETROK_END, PcKey::kEnd},
    {RETROK_PAGEUP, PcKey::kPageUp},
    {RETROK_PAGEDOWN, PcKey::kPageDown},
    {RETROK_INSERT, PcKey::kInsert},
    {RETROK_DELETE, PcKey::kDelete},
    {RETROK_KP0, PcKey::kKeypad0},
    {RETROK_KP1, PcKey::kKeypad1},
    {RETROK_KP2, PcKey::kKeypad2},
    {RETROK_KP3, PcKey::kKeypad3},
    {RETROK_KP4, PcKey::kKeypad4},
    {RETROK_KP5, PcKey::kKeypad5},
    {RETROK_KP6, PcKey::kKeypad6},
    {RETROK_KP7, PcKey::kKeypad7},
    {RETROK_KP8, PcKey::kKeypad8},
    {RETROK_KP9, PcKey::kKeypad9},
    {RETROK_KP_PERIOD, PcKey::kKeypadPeriod},
    {RETROK_KP_MINUS, PcKey::kKeypadMinus},
    {RETROK_KP_PLUS, PcKey::kKeypadPlus},
    {RETROK_KP_MULTIPLY, PcKey::kKeypadMultiply},
    {RETROK_KP_DIVIDE, PcKey::kKeypadDivide},
    {RETROK_KP_ENTER, PcKey::kKeypadEnter},
    {RETROK_F1, PcKey::kF1},
    {RETROK_F2, PcKey::kF2},
    {RETROK_F3, PcKey::kF3},
    {RETROK_F4, PcKey::kF4},
    {RETROK_F5, PcKey::kF5},
    {RETROK_F6, PcKey::kF6},
    {RETROK_F7, PcKey::kF7},
    {RETROK_F8, PcKey::kF8},
    {RETROK_F9, PcKey::kF9},
    {RETROK_F10, PcKey::kF10},
    {RETROK_F11, PcKey::kF11},
    {RETROK_F12, PcKey::kF12},
}};

// Letters are not in the table: they give nothing here, and KeystrokesOfKeyEvent passes them on by
// themselves.
std::optional<PcKey> PcKeyOf(unsigned keycode) {
  for (const auto& [retro_key, key] : kKeys) {
    if (retro_key == keycode) return key;
  }
  return std::nullopt;
}

// Each end is the first character that needs a byte more: 0x7F takes one byte, 0x80 two, 0x800
// three and 0x10000 four.
constexpr std::uint32_t kOneByteEnd = 0x80;
constexpr std::uint32_t kTwoBytesEnd = 0x800;
constexpr std::uint32_t kThreeBytesEnd = 0x10000;
constexpr std::uint32_t kContinuation = 0x80;
constexpr std::uint32_t kSixBits = 0x3F;

// The first byte tells the length and holds the top bits; each byte after it holds six more. 0xE9
// becomes 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29); 0x20AC becomes 0xE2, 0x82, 0xAC.
std::string Utf8Of(std::uint32_t character) {
  std::string text;
  if (character < kOneByteEnd) {
    text += static_cast<char>(character);
  } else if (character < kTwoBytesEnd) {
    text += static_cast<char>(0xC0 | character >> 6);
    text += static_cast<char>(kContinuation | (character & kSixBits));
  } else if (character < kThreeBytesEnd) {
    text += static_cast<char>(0xE0 | character >> 12);
    text += static_cast<char>(kContinuation | (character >> 6 & kSixBits));
    text += static_cast<char>(kContinuation | (character & kSixBits));
  } else {
    text += static_cast<char>(0xF0 | character >> 18);
    text += static_cast<char>(kContinuation | (character >> 12 & kSixBits));
    text += static_cast<char>(kContinuation | (character >> 6 & kSixBits));
    text += static_cast<char>(kContinuation | (character & kSixBits));
  }
  return text;
}

}  // namespace

// The row count comes from kPadButtons. A missing row would not fail to compile but stand as id 0,
// the B button, a second time. L3 and R3 have no row.
const std::array<RetroPadButton, kPadButtons> kRetroPadButtons = {{
    {RETRO_DEVICE_ID_JOYPAD_B, PadButton::kSouth},
    {RETRO_DEVICE_ID_JOYPAD_A, PadButton::kEast},
    {RETRO_DEVICE_ID_JOYPAD_Y, PadButton::kWest},
    {RETRO_DEVICE_ID_JOYPAD_X, PadButton::kNorth},
    {RETRO_DEVICE_ID_JOYPAD_SELECT, PadButton::kBack},
    {RETRO_DEVICE_ID_JOYPAD_START, PadButton::kStart},
    {RETRO_DEVICE_ID_JOYPAD_L, PadButton::kLeftShoulder},
    {RETRO_DEVICE_ID_JOYPAD_R, PadButton::kRightShoulder},
    {RETRO_DEVICE_ID_JOYPAD_L2, PadButton::kLeftTrigger},
    {RETRO_DEVICE_ID_JOYPAD_R2, PadButton::kRightTrigger},
    {RETRO_DEVICE_ID_JOYPAD_UP, PadButton::kDpadUp},
    {RETRO_DEVICE_ID_JOYPAD_DOWN, PadButton::kDpadDown},
    {RETRO_DEVICE_ID_JOYPAD_LEFT, PadButton::kDpadLeft},
    {RETRO_DEVICE_ID_JOYPAD_RIGHT, PadButton::kDpadRight},
}};

std::vector<Keystroke> KeystrokesOfKeyEvent(bool down, unsigned keycode, std::uint32_t character,
                                            std::uint16_t modifiers) {
  if (!down) return {};
  KeyDown key;
  key.key = PcKeyOf(keycode);
  // The letters' keycodes follow one another, so RETROK_c gives 'a' + 2, 'c'. The letter is lower
  // case whatever Shift says, as Shift is not looked at here.
  if (keycode >= RETROK_a && keycode <= RETROK_z) key.letter = static_cast<char>('a' + (keycode - RETROK_a));
  key.ctrl = (modifiers & RETROKMOD_CTRL) != 0;
  key.alt = (modifiers & RETROKMOD_ALT) != 0;
  const KeyDownMeaning meaning = MeaningOfKeyDown(key);
  // The key's own keystroke wins over its character, so that one press is not entered twice.
  if (meaning.keystroke) return {*meaning.keystroke};
  // The frontend's own keys (fullscreen, screenshot) are its business, as is a key's text that
  // the key itself stands for.
  if (meaning.host_action != HostKeyAction::kNone || meaning.owns_its_text || character == 0) return {};
  // Reached by keys such as digits or accented letters when the map leaves them to their text.
  return KeystrokesOfText(Utf8Of(character));
}

}  // namespace zoomling
