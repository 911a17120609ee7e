#pragma once
// What a key of the SDL keyboard is to the emulated PC: the common key map, with SDL's keys named.

#include <SDL_keyboard.h>

#include "hosts/input/key_map.h"

namespace zoomling {

KeyDown KeyDownOf(const SDL_Keysym& key);
KeyDownMeaning MeaningOfKeyDown(const SDL_Keysym& key, const KeyBindings& bindings = KeyBindings());

}  // namespace zoomling
