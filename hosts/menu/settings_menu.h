#pragma once
// The player's settings menu, as every host shows it: a box of lines in the PC's own font, driven
// by six inputs (a keyboard's arrows, Enter and Esc; a pad's d-pad and two buttons; touch). The
// menu only keeps the choices; the host acts on what each input changed.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/input/key_bindings.h"
#include "hosts/input/key_map.h"
#include "shell/platform/adapter.h"
#include "shell/platform/machine.h"

namespace zoomling {

struct MenuSettings {
  Machine machine = kDefaultMachine;
  Adapter adapter = Adapter::kVga;  // for the next start
  int volume_percent = 40;
  bool fullscreen = false;
  bool sound_cues = false;
  KeyBindings keys;
  PadBindings pad;

  bool operator==(const MenuSettings&) const = default;
};

enum class MenuInput { kUp, kDown, kLeft, kRight, kChoose, kBack };

// What an input did, for the host to carry out.
enum class MenuEffect {
  kNone,
  kClosed,
  kMachine,
  kAdapter,
  kRestart,  // start the game afresh, on the adapter chosen
  kVolume,
  kFullscreen,
  kLook,
  kKeys,
  kSoundCues,
  kShare,  // save the session kept and give its replay link, as F9 does
  kQuit,
};

struct MenuLine {
  std::string text;  // code page 437
  bool selected = false;
};

class SettingsMenu {
 public:
  explicit SettingsMenu(MenuSettings settings);

  MenuEffect Input(MenuInput input);
  // While the menu waits for a key or button for an action: the key's name, or the button.
  bool waiting_for_key() const { return waiting_action_.has_value(); }
  MenuEffect TakeKey(std::string_view key);
  MenuEffect TakeButton(PadButton button);

  const MenuSettings& settings() const { return settings_; }
  // The box's lines, the title first, then the items, then a line of help or of what went wrong.
  std::vector<MenuLine> Lines() const;

  // The items of the main page, in order; another item is added here.
  struct Item {
    std::string label;
    std::function<std::string(const MenuSettings&)> value;
    // Left and right step the value; Enter chooses (or steps, where there is no choosing).
    std::function<MenuEffect(MenuSettings&, int step)> change;
  };

 private:
  std::vector<Item> items_;
  MenuSettings settings_;
  bool on_key_page_ = false;
  std::size_t selected_ = 0;
  std::optional<GameAction> waiting_action_;
  std::string message_;
};

// A key pressed while the menu is open, as every host's keyboard gives it: F10 closes, a key the
// menu waits for is taken, and the others move by their own meanings (arrows, Enter, Esc, the
// keypad's; fullscreen's key chooses). repeat: the key's own repeat.
MenuEffect MenuEffectOfKey(SettingsMenu& menu, const KeyDown& key, bool repeat);
// The keyboard's and the pads' keystrokes as the menu takes them.
MenuEffect MenuEffectOfKeystroke(SettingsMenu& menu, Keystroke keystroke);

}  // namespace zoomling
