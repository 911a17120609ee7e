#pragma once
// What the frontend's keyboard and RetroPad say to the emulated PC: the keys by the common key
// map (the keypad by its keys, whatever NumLock says), the pads by the common pad map.

#include <libretro.h>

#include <array>
#include <cstdint>
#include <vector>

#include "hosts/input/pad_map.h"
#include "shell/platform/pc.h"

namespace zoomling {

// The keystrokes of a key event of the frontend's keyboard callback (none for a key let go).
std::vector<Keystroke> KeystrokesOfKeyEvent(bool down, unsigned keycode, std::uint32_t character,
                                            std::uint16_t modifiers);

// The RetroPad's buttons by their places on the pad (B is the south face button).
struct RetroPadButton {
  unsigned id = 0;  // RETRO_DEVICE_ID_JOYPAD_*
  PadButton button = PadButton::kSouth;
};
extern const std::array<RetroPadButton, kPadButtons> kRetroPadButtons;

}  // namespace zoomling
