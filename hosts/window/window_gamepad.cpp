/*
 * Turns SDL game controller events into keystrokes, keeping separate state for each open pad.
 * Handle opens and closes pads as they come and go and folds button and axis events into two
 * snapshots: where the controls are now and how far each button went since the last collection.
 * Keystrokes then feeds those snapshots to the pad's Pad, adds a due repeat and starts the next
 * batch. PressedButtons reads the same batch without using it up, so a caller that wants both must
 * ask it first.
 */
#include "hosts/window/window_gamepad.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "base/terminal_text.h"
#include "hosts/window/sdl_library.h"

namespace zoomling {
namespace {

constexpr double kFullAxis = SDL_JOYSTICK_AXIS_MAX;

// The triggers are missing here because SDL reports them as axes, which Apply handles separately.
constexpr std::array<std::pair<SDL_GameControllerButton, PadButton>, 13> kButtons = {
    {{SDL_CONTROLLER_BUTTON_A, PadButton::kSouth},
     {SDL_CONTROLLER_BUTTON_B, PadButton::kEast},
     {SDL_CONTROLLER_BUTTON_X, PadButton::kWest},
     {SDL_CONTROLLER_BUTTON_Y, PadButton::kNorth},
     {SDL_CONTROLLER_BUTTON_BACK, PadButton::kBack},
     {SDL_CONTROLLER_BUTTON_START, PadButton::kStart},
     {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::kLeftShoulder},
     {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::kRightShoulder},
     {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::kDpadUp},
     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::kDpadDown},
     {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::kDpadLeft},
     {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::kDpadRight},
     {SDL_CONTROLLER_BUTTON_GUIDE, PadButton::kGuide}}};

// A Sint16 reaches one step further down than up: -32768 / 32767 is just below -1, so the clamp
// brings it back to -1.0, while 32767 gives exactly 1.0.
double AxisFraction(Sint16 value) { return std::clamp(value / kFullAxis, -1.0, 1.0); }

// Sets in state what one button or axis event says; false for a control the map does not use.
bool Apply(const SDL_Event& event, PadState& state) {
  if (event.type == SDL_CONTROLLERAXISMOTION) {
    const double fraction = AxisFraction(event.caxis.value);
    switch (event.caxis.axis) {
      case SDL_CONTROLLER_AXIS_LEFTX:
        state.stick_x = fraction;
        return true;
      case SDL_CONTROLLER_AXIS_LEFTY:
        state.stick_y = fraction;
        return true;
      case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        state.buttons[static_cast<std::size_t>(PadButton::kLeftTrigger)] = fraction;
        return true;
      case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        state.buttons[static_cast<std::size_t>(PadButton::kRightTrigger)] = fraction;
        return true;
      default:
        return false;
    }
  }
  for (const auto& [sdl_button, button] : kButtons) {
    if (sdl_button == event.cbutton.button) {
      // Plain buttons become 0.0 or 1.0, so they share one array and one scale with the triggers'
      // fractions.
      state.buttons[static_cast<std::size_t>(button)] = event.cbutton.state == SDL_PRESSED ? 1.0 : 0.0;
      return true;
    }
  }
  return false;
}

// Axis and button events keep the pad's id in different members of the event union. Handle passes
// only those kinds, so whatever is not an axis motion is a button event.
SDL_JoystickID InstanceOf(const SDL_Event& event) {
  return event.type == SDL_CONTROLLERAXISMOTION ? event.caxis.which : event.cbutton.which;
}

}  // namespace

std::unique_ptr<WindowGamepads> WindowGamepads::Open() {
  // The map names buttons by where they sit, and SDL would otherwise swap some pads' by their labels.
  SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
  // On failure no object exists, so the destructor's SDL_QuitSubSystem only ever answers an init
  // that succeeded.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    SayOnStderr("window: no game pads (", SDL_GetError(), "); the keyboard still plays");
    return nullptr;
  }
  // The pads already plugged in arrive as SDL_CONTROLLERDEVICEADDED events, as later ones do.
  return std::unique_ptr<WindowGamepads>(new WindowGamepads());
}

WindowGamepads::~WindowGamepads() {
  // Controllers are closed while their subsystem still runs, so this must also happen before the
  // host calls SDL_Quit.
  for (auto& [instance, open_pad] : pads_) SDL_GameControllerClose(open_pad.controller);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void WindowGamepads::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // SDL gives a device index when a pad is added but an instance id when it is removed, hence
      // the different parameter types of Add and Remove.
      Add(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      Remove(event.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION: {
      const auto found = pads_.find(InstanceOf(event));
      // Events can name a pad that failed to open or has already been removed; they are dropped.
      if (found == pads_.end()) break;
      OpenPad& open_pad = found->second;
      if (!Apply(event, open_pad.now)) break;
      for (std::size_t index = 0; index < kPadButtons; ++index) {
        // Taking the maximum keeps a quick tap: press then release leaves now at 0.0 but furthest
        // at 1.0 until Keystrokes collects it.
        open_pad.furthest.buttons[index] = std::max(open_pad.furthest.buttons[index], open_pad.now.buttons[index]);
      }
      // The stick keeps only its latest position, so the two snapshots can differ in their buttons
      // alone.
      open_pad.furthest.stick_x = open_pad.now.stick_x;
      open_pad.furthest.stick_y = open_pad.now.stick_y;
      break;
    }
    default:
      break;
  }
}

std::vector<Keystroke> WindowGamepads::Keystrokes(bool text_screen, std::int64_t wall_us) {
  std::vector<Keystroke> keystrokes;
  auto add = [&keystrokes](const std::vector<Keystroke>& more) {
    keystrokes.insert(keystrokes.end(), more.begin(), more.end());
  };
  for (auto& [instance, open_pad] : pads_) {
    const PadState& before = open_pad.pad.state();
    const PadState& now = open_pad.furthest;
    // Compared before Change is given the new snapshot, while the pad's state still stands for the
    // previous batch.
    if (AsksForMenu(before, now)) menu_requested_ = true;
    add(open_pad.pad.Change(open_pad.furthest, text_screen, wall_us, bindings_));
    // A button that went further than it is now needs a second change to come back. For a tap, the
    // first Change sees 1.0 and this one 0.0, giving a press and then a release. The stick needs
    // no check, being equal in both.
    if (open_pad.furthest.buttons != open_pad.now.buttons) {
      add(open_pad.pad.Change(open_pad.now, text_screen, wall_us, bindings_));
    }
    // The next batch starts from what is held now, so a button still down stays pressed and a
    // finished tap is forgotten.
    open_pad.furthest = open_pad.now;
    if (const std::optional<Keystroke> keystroke = open_pad.pad.Repeat(text_screen, wall_us)) {
      keystrokes.push_back(*keystroke);
    }
  }
  return keystrokes;
}

std::vector<PadButton> WindowGamepads::PressedButtons() const {
  std::vector<PadButton> pressed;
  for (const auto& [instance, open_pad] : pads_) {
    for (std::size_t index = 0; index < kPadButtons; ++index) {
      const auto button = static_cast<PadButton>(index);
      // A button held since an earlier batch is left out, as the pad's state already has it
      // pressed. The same button newly pressed on two pads is listed twice.
      if (IsPressed(open_pad.furthest, button) && !IsPressed(open_pad.pad.state(), button)) pressed.push_back(button);
    }
  }
  return pressed;
}

// The earliest repeat among the pads, or nothing when none is due to repeat; the host shortens its
// sleep to meet it.
std::optional<std::int64_t> WindowGamepads::NextRepeatWall_us() const {
  std::optional<std::int64_t> next_us;
  for (const auto& [instance, open_pad] : pads_) {
    const std::optional<std::int64_t> pad_next_us = open_pad.pad.next_repeat_us();
    if (pad_next_us && (!next_us || *pad_next_us < *next_us)) next_us = pad_next_us;
  }
  return next_us;
}

void WindowGamepads::Add(int device_index) {
  SDL_GameController* controller = SDL_GameControllerOpen(device_index);
  if (controller == nullptr) {
    SayOnStderr("window: a game pad does not open (", SDL_GetError(), ")");
    return;
  }
  // The device index can shift as pads come and go, so the map is keyed by the instance id, which
  // later events carry.
  const SDL_JoystickID instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  // SDL counts opens: a pad announced twice stays open once.
  if (!pads_.try_emplace(instance, OpenPad{controller, Pad{}, PadState{}, PadState{}}).second)
    SDL_GameControllerClose(controller);
}

void WindowGamepads::Remove(SDL_JoystickID instance) {
  const auto found = pads_.find(instance);
  // A pad that never opened has no entry, so its removal does nothing.
  if (found == pads_.end()) return;
  SDL_GameControllerClose(found->second.controller);
  pads_.erase(found);
}

}  // namespace zoomling
