/*
 * Decides which game action a named key or a pad button presses, and lets those choices be
 * changed, listed and turned back into lines. A key is looked up first among the keys given an
 * action, then among those that lost theirs, and last in a fixed table of own keys, so KeyBindings
 * stores just its differences from that table. PadBindings holds one optional action per button.
 * BindLines feeds kept lines through the Bind of either class, and ChangedBindings makes such
 * lines from the present state.
 */
#include "hosts/input/key_bindings.h"

#include <algorithm>

#include "hosts/input/key_names.h"

namespace zoomling {
namespace {

// InfoOf indexes this table by the action's value, so the rows must stand in the order of
// GameAction. Each last column must be a name that KeystrokeFromName knows, because KeystrokeOf
// takes its value without a check.
constexpr std::array<GameActionInfo, kGameActions> kActions = {{
    {GameAction::kThrustUp, "thrust_up", "thrust up", "Up"},
    {GameAction::kThrustDown, "thrust_down", "thrust down", "Down"},
    {GameAction::kThrustLeft, "thrust_left", "thrust left", "Left"},
    {GameAction::kThrustRight, "thrust_right", "thrust right", "Right"},
    {GameAction::kThrustUpLeft, "thrust_up_left", "thrust up left", "Home"},
    {GameAction::kThrustUpRight, "thrust_up_right", "thrust up right", "PgUp"},
    {GameAction::kThrustDownLeft, "thrust_down_left", "thrust down left", "End"},
    {GameAction::kThrustDownRight, "thrust_down_right", "thrust down right", "PgDn"},
    {GameAction::kStop, "stop", "stop in mid-flight", "Ins"},
    {GameAction::kRefresh, "refresh", "refresh the screen", "Del"},
    {GameAction::kPower1, "power_1", "power F1", "F1"},
    {GameAction::kPower2, "power_2", "power F2", "F2"},
    {GameAction::kPower3, "power_3", "power F3", "F3"},
    {GameAction::kPower4, "power_4", "power F4", "F4"},
    {GameAction::kPower5, "power_5", "power F5", "F5"},
    {GameAction::kPower6, "power_6", "power F6", "F6"},
    {GameAction::kPower7, "power_7", "power F7", "F7"},
    {GameAction::kPower8, "power_8", "power F8", "F8"},
    {GameAction::kDelayShorter, "delay_shorter", "shorter delay", "["},
    {GameAction::kDelayLonger, "delay_longer", "longer delay", "]"},
    {GameAction::kPrecisionSmaller, "precision_smaller", "smaller precision", ","},
    {GameAction::kPrecisionLarger, "precision_larger", "larger precision", "."},
    {GameAction::kPrecisionSlightlySmaller, "precision_slightly_smaller", "precision a little smaller", "-"},
    {GameAction::kPrecisionSlightlyLarger, "precision_slightly_larger", "precision a little larger", "+"},
    {GameAction::kSound, "sound", "sound on or off", "s"},
    {GameAction::kMode, "mode", "easy or pro mode", "p"},
    {GameAction::kHelp, "help", "help", "?"},
    {GameAction::kEnd, "end", "end the match", "Esc"},
}};

// The keys each action has of itself (key_map.h): the grey keys and the keypad's, and the
// characters, which a shifted key ('?', '+') types as its text.
struct OwnKey {
  std::string_view key;
  GameAction action;
};
// An action may have several rows, but a key has one, since OwnActionOf stops at the first match.
// KeysOf lists keys in this order.
constexpr std::array<OwnKey, 40> kOwnKeys = {{
    {"Up", GameAction::kThrustUp},
    {"KP8", GameAction::kThrustUp},
    {"Down", GameAction::kThrustDown},
    {"KP2", GameAction::kThrustDown},
    {"Left", GameAction::kThrustLeft},
    {"KP4", GameAction::kThrustLeft},
    {"Right", GameAction::kThrustRight},
    {"KP6", GameAction::kThrustRight},
    {"Home", GameAction::kThrustUpLeft},
    {"KP7", GameAction::kThrustUpLeft},
    {"PgUp", GameAction::kThrustUpRight},
    {"KP9", GameAction::kThrustUpRight},
    {"End", GameAction::kThrustDownLeft},
    {"KP1", GameAction::kThrustDownLeft},
    {"PgDn", GameAction::kThrustDownRight},
    {"KP3", GameAction::kThrustDownRight},
    {"Ins", GameAction::kStop},
    {"KP0", GameAction::kStop},
    {"Del", GameAction::kRefresh},
    {"KP.", GameAction::kRefresh},
    {"F1", GameAction::kPower1},
    {"F2", GameAction::kPower2},
    {"F3", GameAction::kPower3},
    {"F4", GameAction::kPower4},
    {"F5", GameAction::kPower5},
    {"F6", GameAction::kPower6},
    {"F7", GameAction::kPower7},
    {"F8", GameAction::kPower8},
    {"[", GameAction::kDelayShorter},
    {"]", GameAction::kDelayLonger},
    {",", GameAction::kPrecisionSmaller},
    {".", GameAction::kPrecisionLarger},
    {"-", GameAction::kPrecisionSlightlySmaller},
    {"KP-", GameAction::kPrecisionSlightlySmaller},
    {"+", GameAction::kPrecisionSlightlyLarger},
    {"KP+", GameAction::kPrecisionSlightlyLarger},
    {"s", GameAction::kSound},
    {"p", GameAction::kMode},
    {"?", GameAction::kHelp},
    {"Esc", GameAction::kEnd},
}};

// The names longer than one character. Whatever NameOfKey calls a special key must be found here
// or in kMoreKeyNames, or Bind refuses it as no key.
constexpr std::array<std::string_view, 38> kKeyNames = {
    "Esc", "Enter", "Backspace", "Tab", "Space", "Up",  "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn",
    "Ins", "Del",   "KP0",       "KP1", "KP2",   "KP3", "KP4",  "KP5",  "KP6",   "KP7",  "KP8", "KP9",  "KP.",
    "KP-", "KP+",   "KP*",       "KP/", "F1",    "F2",  "F3",   "F4",   "F5",    "F6",   "F7",  "F8"};
constexpr std::array<std::string_view, 6> kMoreKeyNames = {"F9", "KPEnter", "F10", "F11", "F12", "Semicolon"};
constexpr std::array<std::string_view, 3> kHostKeys = {"F10", "F11", "F12"};

// In the order of PadButton: NameOfButton indexes by the button's value, and ButtonNamed casts the
// index back.
constexpr std::array<std::string_view, kPadButtons> kButtonNames = {
    "south",   "east",          "west",           "north",        "back",
    "start",   "left_shoulder", "right_shoulder", "left_trigger", "right_trigger",
    "dpad_up", "dpad_down",     "dpad_left",      "dpad_right",   "guide"};

// Knows the fixed table alone; KeyBindings::ActionOf lays the player's changes over it.
std::optional<GameAction> OwnActionOf(std::string_view key) {
  for (const OwnKey& own : kOwnKeys) {
    if (own.key == key) return own.action;
  }
  return std::nullopt;
}

bool IsDpad(PadButton button) {
  return button == PadButton::kDpadUp || button == PadButton::kDpadDown || button == PadButton::kDpadLeft ||
         button == PadButton::kDpadRight;
}

}  // namespace

std::span<const GameActionInfo> GameActions() { return kActions; }

const GameActionInfo& InfoOf(GameAction action) { return kActions[static_cast<std::size_t>(action)]; }

std::optional<GameAction> GameActionNamed(std::string_view name) {
  for (const GameActionInfo& info : kActions) {
    if (info.name == name) return info.action;
  }
  return std::nullopt;
}

// value() throws when the table's name has no keystroke, so a bad row in kActions shows up here
// and not as a dead key.
Keystroke KeystrokeOf(GameAction action) { return KeystrokeFromName(InfoOf(action).keystroke).value(); }

// Goes by way of the keystroke: kThrustUp has "Up", which DirectionOfThruster finds among the
// thruster keys, while the "Ins" of kStop is not there and gives kNone.
PadDirection DirectionOfAction(GameAction action) { return DirectionOfThruster(KeystrokeOf(action)); }

bool IsKeyName(std::string_view name) {
  // A single character must be printable ASCII. Space and ';' go by their words instead, and a
  // letter is named in lower case: "a" passes, "A" does not.
  if (name.size() == 1) return name[0] > ' ' && name[0] < 0x7f && name[0] != ';' && !(name[0] >= 'A' && name[0] <= 'Z');
  return std::find(kKeyNames.begin(), kKeyNames.end(), name) != kKeyNames.end() ||
         std::find(kMoreKeyNames.begin(), kMoreKeyNames.end(), name) != kMoreKeyNames.end();
}

bool IsHostKey(std::string_view name) { return std::find(kHostKeys.begin(), kHostKeys.end(), name) != kHostKeys.end(); }

// These come on top of the own keys, so at the start kStop has "Ins", "KP0" and "Space". Neither
// key here has an action in kOwnKeys.
std::vector<std::pair<std::string, GameAction>> KeyBindings::DefaultAdditions() {
  return {{"Space", GameAction::kStop}, {"Backspace", GameAction::kRefresh}};
}

std::optional<GameAction> KeyBindings::ActionOf(std::string_view key) const {
  // Additions are asked first, so a key given a new action answers with it and not with its own:
  // "Up" given to kStop means stop.
  for (const auto& [added, action] : added_) {
    if (added == key) return action;
  }
  // Must come before the fixed table, which would otherwise hand a released key its old action
  // again.
  if (Released(key)) return std::nullopt;
  return OwnActionOf(key);
}

bool KeyBindings::Released(std::string_view key) const {
  return std::find(released_.begin(), released_.end(), key) != released_.end();
}

bool KeyBindings::Overridden(std::string_view key) const {
  return std::any_of(added_.begin(), added_.end(), [&](const auto& added) { return added.first == key; });
}

// Own keys come first in table order, then additions in the order they were made; ChangedBindings
// compares these lists whole, order included.
std::vector<std::string> KeyBindings::KeysOf(GameAction action) const {
  std::vector<std::string> keys;
  for (const OwnKey& own : kOwnKeys) {
    // An overridden own key is left out because it now belongs to another action, though it is not
    // in released_: with "Up" given to kStop, kThrustUp no longer lists it.
    if (own.action == action && !Released(own.key) && !Overridden(own.key)) keys.emplace_back(own.key);
  }
  for (const auto& [added, added_action] : added_) {
    if (added_action == action) keys.push_back(added);
  }
  return keys;
}

// The refusals all come before the first change, so a refused call leaves the bindings as they
// were. On success the action has exactly this one key, and why is not touched.
bool KeyBindings::Bind(GameAction action, std::string_view key, std::string& why) {
  if (!IsKeyName(key)) {
    why = "\"" + std::string(key) + "\" is not a key";
    return false;
  }
  // MeaningOfKeyDown answers these keys before it asks the bindings, so an action put on one would
  // not reach the game.
  if (IsHostKey(key)) {
    why = std::string(key) + " is the host's own";
    return false;
  }
  // A key must be free or already this action's. With the defaults kMode cannot have "s" until
  // kSound has moved to another key; a released key has no holder and can be taken.
  if (const std::optional<GameAction> holder = ActionOf(key); holder && *holder != action) {
    why = std::string(key) + " is in use: " + std::string(InfoOf(*holder).label);
    return false;
  }
  // KeysOf returns copies of the names, so the loop may change added_ and released_. The new key
  // is dropped here too if the action already had it, and the steps below bring it back.
  for (const std::string& old_key : KeysOf(action)) {
    std::erase_if(added_, [&](const auto& added) { return added.first == old_key; });
    // A key with an own action must be released even if it was held as an addition. If kStop held
    // "Up" and moves on, erasing the addition alone would quietly turn "Up" back into thrust up.
    if (OwnActionOf(old_key) && !Released(old_key)) released_.push_back(old_key);
  }
  // Keeps a key from being both released and in use; KeystrokesOfText would go on dropping its
  // character.
  std::erase(released_, std::string(key));
  // A key back on its own action needs no addition, and without one it is not overridden, so "s"
  // for kSound goes on coming as text. A key with no own action compares unequal and is added.
  if (OwnActionOf(key) != action) added_.emplace_back(std::string(key), action);
  return true;
}

// A fresh object has the default additions, so Space and Backspace come back as well.
void KeyBindings::Reset() { *this = KeyBindings(); }

std::array<std::optional<GameAction>, kPadButtons> PadBindings::Defaults() {
  // Buttons not set below stay without an action: the d-pad and the guide button, which Bind
  // refuses too.
  std::array<std::optional<GameAction>, kPadButtons> actions{};
  auto set = [&](PadButton button, GameAction action) { actions[static_cast<std::size_t>(button)] = action; };
  set(PadButton::kSouth, GameAction::kStop);
  set(PadButton::kWest, GameAction::kRefresh);
  set(PadButton::kEast, GameAction::kEnd);
  set(PadButton::kNorth, GameAction::kHelp);
  set(PadButton::kStart, GameAction::kEnd);
  set(PadButton::kBack, GameAction::kSound);
  set(PadButton::kLeftShoulder, GameAction::kDelayShorter);
  set(PadButton::kRightShoulder, GameAction::kDelayLonger);
  set(PadButton::kLeftTrigger, GameAction::kPrecisionSmaller);
  set(PadButton::kRightTrigger, GameAction::kPrecisionLarger);
  return actions;
}

bool PadBindings::Bind(GameAction action, PadButton button, std::string& why) {
  // The d-pad is read as a direction by DirectionOf and the guide button asks for the menu in
  // AsksForMenu, so an action here would give one press two meanings.
  if (IsDpad(button) || button == PadButton::kGuide) {
    why = std::string(NameOfButton(button)) + " is not to be given";
    return false;
  }
  const std::optional<GameAction> holder = ActionOf(button);
  if (holder && *holder != action) {
    why = std::string(NameOfButton(button)) + " is in use: " + std::string(InfoOf(*holder).label);
    return false;
  }
  // Clears every button of the action before the new one is set, or the new one would be cleared
  // as well. kEnd starts on both east and start; bound to east, it leaves start free.
  for (std::optional<GameAction>& held : actions_) {
    if (held == action) held.reset();
  }
  actions_[static_cast<std::size_t>(button)] = action;
  return true;
}

std::string_view NameOfButton(PadButton button) { return kButtonNames[static_cast<std::size_t>(button)]; }

std::optional<PadButton> ButtonNamed(std::string_view name) {
  for (std::size_t index = 0; index < kButtonNames.size(); ++index) {
    if (kButtonNames[index] == name) return static_cast<PadButton>(index);
  }
  return std::nullopt;
}

// Lines that find their key taken are tried again after the others. From the defaults, "mode" to
// "s" is refused in the first round while "sound" moves from "s" to "x", and binds in the second.
// Of two lines for one action that both bind, the one bound later stands.
std::vector<std::pair<std::size_t, std::string>> BindLines(const std::vector<BindingLine>& lines, KeyBindings& keys,
                                                           PadBindings& pad) {
  std::vector<std::size_t> pending(lines.size());
  for (std::size_t index = 0; index < lines.size(); ++index) pending[index] = index;
  // Each round binds what it can, until a round binds nothing more.
  std::vector<std::pair<std::size_t, std::string>> refused;
  // A further round needs a line bound in the one before, so pending shrinks each time and there
  // are at most as many rounds as lines.
  for (bool progress = true; progress && !pending.empty();) {
    progress = false;
    // Only the last round's refusals count: a line refused earlier may have been bound since.
    refused.clear();
    std::vector<std::size_t> still_pending;
    for (const std::size_t index : pending) {
      const BindingLine& line = lines[index];
      const std::optional<GameAction> action = GameActionNamed(line.action);
      std::string why;
      bool bound = false;
      if (!action) {
        why = "\"" + line.action + "\" is not an action of the game";
      } else if (!line.pad) {
        bound = keys.Bind(*action, line.value, why);
      } else if (const std::optional<PadButton> button = ButtonNamed(line.value)) {
        bound = pad.Bind(*action, *button, why);
      } else {
        why = "\"" + line.value + "\" is not a button of the pad";
      }
      if (bound) {
        progress = true;
      } else {
        // Lines with an unknown action or button wait too; they fail the same way in each round
        // and so end up in the result.
        still_pending.push_back(index);
        refused.emplace_back(index, why);
      }
    }
    pending = std::move(still_pending);
  }
  return refused;
}

std::vector<BindingLine> ChangedBindings(const KeyBindings& keys, const PadBindings& pad) {
  const KeyBindings default_keys;
  const PadBindings default_pad;
  // Collects in button order, so the comparison below does not depend on the order in which
  // buttons were bound.
  const auto buttons_of = [](const PadBindings& bindings, GameAction action) {
    std::vector<PadButton> buttons;
    for (std::size_t index = 0; index < kPadButtons; ++index) {
      if (bindings.ActionOf(static_cast<PadButton>(index)) == action) buttons.push_back(static_cast<PadButton>(index));
    }
    return buttons;
  };
  std::vector<BindingLine> lines;
  for (const GameActionInfo& info : GameActions()) {
    const std::vector<std::string> held = keys.KeysOf(info.action);
    // Bind leaves an action one key and takes none from another action, so a changed action has a
    // single key to write. kStop bound to "Space" alone differs from its three default keys and
    // gets a line; kMode bound again to "p" does not.
    if (held != default_keys.KeysOf(info.action) && held.size() == 1) {
      lines.push_back({.pad = false, .action = std::string(info.name), .value = held.front()});
    }
    const std::vector<PadButton> buttons = buttons_of(pad, info.action);
    // The same for the pad: kEnd on east alone differs from its default pair of buttons and is
    // written.
    if (buttons != buttons_of(default_pad, info.action) && buttons.size() == 1) {
      lines.push_back(
          {.pad = true, .action = std::string(info.name), .value = std::string(NameOfButton(buttons.front()))});
    }
  }
  return lines;
}

}  // namespace zoomling
