#pragma once
// A player's input as SDL events, for the window host's tests on SDL's stand-in drivers: keys
// pushed onto SDL's queue and a virtual game pad. Only tests that link SDL include this.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "shell/platform/pc.h"
#include "shell/platform/program_exit.h"

namespace zoomling::testing {

inline void PushKey(SDL_Scancode scancode, SDL_Keycode sym, const char* text = nullptr) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = sym;
  SDL_PushEvent(&event);
  if (text == nullptr) return;
  SDL_Event typed{};
  typed.type = SDL_TEXTINPUT;
  std::snprintf(typed.text.text, sizeof typed.text.text, "%s", text);
  SDL_PushEvent(&typed);
}

// Closes the window, which must end the run with status 0.
inline void CloseTheWindow(Pc& pc) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  try {
    pc.AdvanceBy(40'000);
    ADD_FAILURE() << "closing the window did not end the run";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.exit_status, 0);
  }
}

// A pad as SDL's game controller API sees it, plugged in while it lives.
class VirtualPad {
 public:
  VirtualPad() {
    SDL_VirtualJoystickDesc description{};
    description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    description.naxes = SDL_CONTROLLER_AXIS_MAX;
    description.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    description.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    description.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    description.name = "virtual pad";
    const int device_index = SDL_JoystickAttachVirtualEx(&description);
    EXPECT_GE(device_index, 0) << SDL_GetError();
    joystick_ = SDL_JoystickOpen(device_index);
    EXPECT_NE(joystick_, nullptr) << SDL_GetError();
    // A trigger at rest lies at the bottom of the joystick's range.
    Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);
    Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
  }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;
  ~VirtualPad() { Unplug(); }

  void Button(SDL_GameControllerButton button, bool pressed) {
    SDL_JoystickSetVirtualButton(joystick_, button, pressed ? SDL_PRESSED : SDL_RELEASED);
  }
  void Axis(SDL_GameControllerAxis axis, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, axis, value); }
  SDL_JoystickID instance() const { return SDL_JoystickInstanceID(joystick_); }

  void Unplug() {
    // A host that has ended has taken SDL, and every pad with it, down.
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) joystick_ = nullptr;
    if (joystick_ == nullptr) return;
    const SDL_JoystickID instance = SDL_JoystickInstanceID(joystick_);
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int device_index = 0; device_index < SDL_NumJoysticks(); ++device_index) {
      if (SDL_JoystickGetDeviceInstanceID(device_index) == instance) SDL_JoystickDetachVirtual(device_index);
    }
  }

 private:
  SDL_Joystick* joystick_ = nullptr;
};

}  // namespace zoomling::testing
