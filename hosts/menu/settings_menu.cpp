/*
 * Keeps the state of the settings menu and turns input into changes of it. Keys and keystrokes
 * enter through the two free functions at the end, which reduce them to a MenuInput or, while an
 * action waits for its key, hand the key to TakeKey. Input moves the choice or runs the chosen
 * item's change function on settings_, and returns the effect for the host to carry out. The main
 * page and the key page share selected_, so its meaning depends on on_key_page_. Lines builds the
 * text anew from this state at each call.
 */
#include "hosts/menu/settings_menu.h"

#include <algorithm>
#include <array>

#include "hosts/input/key_names.h"

namespace zoomling {
namespace {

constexpr std::array<Machine, 4> kMachines = {Machine::k286, Machine::k386, Machine::k486, Machine::kPentium};
constexpr std::array<Adapter, 8> kAdapters = {Adapter::kVga,  Adapter::kEga, Adapter::kCga,    Adapter::kCga4,
                                              Adapter::kHerc, Adapter::kAtt, Adapter::kPc3270, Adapter::kNone};
constexpr int kVolumeStep = 10;
constexpr int kHighestVolume = 100;
constexpr std::size_t kLabelWidth = 30;
// The key page shows this many actions at a time, scrolling with the choice.
constexpr std::size_t kKeyRowsShown = 18;

// Steps through the list and wraps at both ends. The remainder of a negative number is negative in
// C++, so count is added and the remainder taken again: from the first of 4 values, step -1 gives
// (-1 + 4) % 4 = 3, the last.
template <typename Value, std::size_t kCount>
Value Stepped(const std::array<Value, kCount>& values, Value value, int step) {
  const auto at = static_cast<int>(std::find(values.begin(), values.end(), value) - values.begin());
  const int count = static_cast<int>(kCount);
  return values[static_cast<std::size_t>(((at + step) % count + count) % count)];
}

std::string OnOff(bool on) { return on ? "on" : "off"; }

// Pads the label so that values line up in one column; a label of 30 characters or more still gets
// one space before its value.
std::string Row(std::string label, const std::string& value) {
  label.resize(std::max(kLabelWidth, label.size() + 1), ' ');
  return label + value;
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& letter : upper) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  }
  return upper;
}

// Lists the keys bound to the action, then its pad buttons, separated by spaces. The buttons are
// found by asking each one for its action, so several can appear; an action with neither shows a
// dash.
std::string KeysOf(const MenuSettings& settings, GameAction action) {
  std::string text;
  for (const std::string& key : settings.keys.KeysOf(action)) text += (text.empty() ? "" : " ") + key;
  for (std::size_t index = 0; index < kPadButtons; ++index) {
    if (settings.pad.ActionOf(static_cast<PadButton>(index)) == action) {
      text += std::string(text.empty() ? "" : " ") + "pad " + std::string(NameOfButton(static_cast<PadButton>(index)));
    }
  }
  return text.empty() ? "-" : text;
}

}  // namespace

SettingsMenu::SettingsMenu(MenuSettings settings) : settings_(std::move(settings)) {
  // For items that are chosen, not stepped: only Enter, which comes as step 0, gives the effect.
  // The inner lambda copies effect because the outer one's parameter is gone by the time it runs.
  auto action = [](MenuEffect effect) {
    return [effect](MenuSettings&, int step) { return step == 0 ? effect : MenuEffect::kNone; };
  };
  // The functions get the settings as an argument and do not capture the menu, so they hold no
  // pointer to it. Enter's step 0 counts as one step forward where an item has values to step
  // through.
  items_ = {
      {"Machine", [](const MenuSettings& s) { return UpperCase(MachineName(s.machine)); },
       [](MenuSettings& s, int step) {
         s.machine = Stepped(kMachines, s.machine, step == 0 ? 1 : step);
         return MenuEffect::kMachine;
       }},
      {"Display adapter (next start)", [](const MenuSettings& s) { return UpperCase(AdapterName(s.adapter)); },
       [](MenuSettings& s, int step) {
         s.adapter = Stepped(kAdapters, s.adapter, step == 0 ? 1 : step);
         return MenuEffect::kAdapter;
       }},
      {"Restart now", [](const MenuSettings&) { return std::string(); }, action(MenuEffect::kRestart)},
      {"Volume", [](const MenuSettings& s) { return std::to_string(s.volume_percent) + " %"; },
       [](MenuSettings& s, int step) {
         // The volume stops at its ends where the lists above wrap: at 100 a step up leaves it at
         // 100, and kVolume is still returned.
         s.volume_percent = std::clamp(s.volume_percent + (step == 0 ? 1 : step) * kVolumeStep, 0, kHighestVolume);
         return MenuEffect::kVolume;
       }},
      {"Fullscreen", [](const MenuSettings& s) { return OnOff(s.fullscreen); },
       [](MenuSettings& s, int) {
         s.fullscreen = !s.fullscreen;
         return MenuEffect::kFullscreen;
       }},
      {"Look of the picture", [](const MenuSettings&) { return std::string("sharp"); },
       [](MenuSettings&, int) { return MenuEffect::kLook; }},
      {"Key map", [](const MenuSettings&) { return std::string("..."); }, action(MenuEffect::kKeys)},
      {"Sound cues", [](const MenuSettings& s) { return OnOff(s.sound_cues); },
       [](MenuSettings& s, int) {
         s.sound_cues = !s.sound_cues;
         return MenuEffect::kSoundCues;
       }},
      {"Share this session (F9)", [](const MenuSettings&) { return std::string(); }, action(MenuEffect::kShare)},
      {"Quit the game", [](const MenuSettings&) { return std::string(); }, action(MenuEffect::kQuit)},
  };
}

// Up and Down wrap around the current page. On the main page the other inputs are left to the
// item; on the key page only Enter acts.
MenuEffect SettingsMenu::Input(MenuInput input) {
  // A message lasts until the next input.
  message_.clear();
  // The key page has one row more than there are actions, the one that resets them all.
  const std::size_t count = on_key_page_ ? kGameActions + 1 : items_.size();
  switch (input) {
    case MenuInput::kUp:
      // Adding count before subtracting keeps the unsigned index from going below zero: 0 of 10
      // becomes 9.
      selected_ = (selected_ + count - 1) % count;
      return MenuEffect::kNone;
    case MenuInput::kDown:
      selected_ = (selected_ + 1) % count;
      return MenuEffect::kNone;
    case MenuInput::kBack:
      if (!on_key_page_) return MenuEffect::kClosed;
      on_key_page_ = false;
      // Returns to the item that opened the key page. The search is by label, so this text must
      // stay the same as the item's.
      selected_ = static_cast<std::size_t>(
          std::find_if(items_.begin(), items_.end(), [](const Item& item) { return item.label == "Key map"; }) -
          items_.begin());
      return MenuEffect::kNone;
    case MenuInput::kLeft:
    case MenuInput::kRight:
    case MenuInput::kChoose:
      break;
  }
  const int step = input == MenuInput::kLeft ? -1 : input == MenuInput::kRight ? 1 : 0;
  if (on_key_page_) {
    if (step != 0) return MenuEffect::kNone;
    if (selected_ == kGameActions) {
      settings_.keys.Reset();
      settings_.pad.Reset();
      message_ = "Every action is back on its own keys.";
      return MenuEffect::kKeys;
    }
    // Nothing is bound yet: the next key or button, through TakeKey or TakeButton, completes it.
    waiting_action_ = GameActions()[selected_].action;
    return MenuEffect::kNone;
  }
  const MenuEffect effect = items_[selected_].change(settings_, step);
  // From a main page item kKeys only means that the key page opens. No binding has changed, so the
  // host is told kNone; it sees kKeys after a reset or a new binding.
  if (effect == MenuEffect::kKeys) {
    on_key_page_ = true;
    selected_ = 0;
    return MenuEffect::kNone;
  }
  return effect;
}

// Call only while waiting_for_key() is true, as the optional is read unchecked. The wait ends
// whatever the key: Esc leaves the bindings alone, and when Bind refuses, the player has to choose
// the action again.
MenuEffect SettingsMenu::TakeKey(std::string_view key) {
  const GameAction action = *waiting_action_;
  waiting_action_.reset();
  if (key == "Esc") return MenuEffect::kNone;
  if (!settings_.keys.Bind(action, key, message_)) return MenuEffect::kNone;
  message_ = std::string(InfoOf(action).label) + ": " + std::string(key);
  return MenuEffect::kKeys;
}

// Needs a waiting action, as TakeKey does, but no button cancels: each one is offered to Bind.
MenuEffect SettingsMenu::TakeButton(PadButton button) {
  const GameAction action = *waiting_action_;
  waiting_action_.reset();
  if (!settings_.pad.Bind(action, button, message_)) return MenuEffect::kNone;
  message_ = std::string(InfoOf(action).label) + ": pad " + std::string(NameOfButton(button));
  return MenuEffect::kKeys;
}

std::vector<MenuLine> SettingsMenu::Lines() const {
  std::vector<MenuLine> lines;
  if (!on_key_page_) {
    lines.push_back({"ZOOMLING SETUP", false});
    lines.push_back({"", false});
    for (std::size_t index = 0; index < items_.size(); ++index) {
      const Item& item = items_[index];
      const std::string value = item.value(settings_);
      lines.push_back({value.empty() ? item.label : Row(item.label, value), index == selected_});
    }
  } else {
    lines.push_back({"KEY MAP", false});
    lines.push_back({"", false});
    // Keeps the chosen row tenth in the window where it can: row 12 makes row 3 the first. Near
    // the top the window starts at 0, tested first because the subtraction is unsigned; near the
    // end it stops with the reset row last. This needs at least 17 actions, or the upper limit
    // would wrap around.
    const std::size_t first =
        std::min(selected_ >= kKeyRowsShown / 2 ? selected_ - kKeyRowsShown / 2 : 0, kGameActions + 1 - kKeyRowsShown);
    for (std::size_t index = first; index < first + kKeyRowsShown; ++index) {
      // The reset row comes after the last action and has no entry in GameActions().
      if (index == kGameActions) {
        lines.push_back({"Every action back on its own keys", index == selected_});
      } else {
        const GameActionInfo& info = GameActions()[index];
        lines.push_back({Row(std::string(info.label), KeysOf(settings_, info.action)), index == selected_});
      }
    }
  }
  lines.push_back({"", false});
  // The bottom line holds one thing at a time: the prompt for a key comes before a message, and a
  // message before the help.
  if (waiting_action_) {
    lines.push_back(
        {"Press a key or a pad button for " + std::string(InfoOf(*waiting_action_).label) + " (Esc: none)", false});
  } else if (!message_.empty()) {
    lines.push_back({message_, false});
  } else {
    // The escapes are code page 437's arrows. The space after each pair also ends the hex escape,
    // which would otherwise take in a following letter from a to f.
    lines.push_back({std::string(on_key_page_ ? "\x18\x19 action  Enter: give it a key  Esc: back"
                                              : "\x18\x19 item  \x1b\x1a change  Enter: choose  Esc, F10: close"),
                     false});
  }
  return lines;
}

// F10 is tested first, so it closes the menu even during a wait and cannot be bound here. Repeats
// are ignored while waiting, or holding down the Enter that chose the action would bind Enter to
// it.
MenuEffect MenuEffectOfKey(SettingsMenu& menu, const KeyDown& key, bool repeat) {
  if (key.key == PcKey::kF10) return MenuEffect::kClosed;
  if (menu.waiting_for_key()) return repeat ? MenuEffect::kNone : menu.TakeKey(NameOfKey(key));
  // Default bindings are used instead of the player's, so a changed key map cannot take away the
  // keys that work the menu.
  const KeyDownMeaning meaning = MeaningOfKeyDown(key, KeyBindings());
  if (meaning.host_action == HostKeyAction::kToggleFullscreen) return menu.Input(MenuInput::kChoose);
  return meaning.keystroke ? MenuEffectOfKeystroke(menu, *meaning.keystroke) : MenuEffect::kNone;
}

// Home and PgUp move up one line, as Up does, and End and PgDn move down one; none of them jumps
// to an end. Other keystrokes do nothing.
MenuEffect MenuEffectOfKeystroke(SettingsMenu& menu, Keystroke keystroke) {
  const std::string name = NameOfKeystroke(keystroke);
  if (name == "Up" || name == "Home" || name == "PgUp") return menu.Input(MenuInput::kUp);
  if (name == "Down" || name == "End" || name == "PgDn") return menu.Input(MenuInput::kDown);
  if (name == "Left") return menu.Input(MenuInput::kLeft);
  if (name == "Right") return menu.Input(MenuInput::kRight);
  if (name == "Enter" || name == "Ins" || name == "Space") return menu.Input(MenuInput::kChoose);
  if (name == "Esc" || name == "Del") return menu.Input(MenuInput::kBack);
  return MenuEffect::kNone;
}

}  // namespace zoomling
