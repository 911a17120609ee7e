#pragma once
// The game's actions and the keys and pad buttons that press them. Every key means what it always
// did (key_map.h) unless the player gave it an action or took its own away; a laptop keyboard's
// Space and Backspace stand in for Ins and Del, which it may lack.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/input/pad_map.h"
#include "shell/platform/pc.h"

namespace zoomling {

enum class GameAction : std::uint8_t {
  kThrustUp,
  kThrustDown,
  kThrustLeft,
  kThrustRight,
  kThrustUpLeft,
  kThrustUpRight,
  kThrustDownLeft,
  kThrustDownRight,
  kStop,
  kRefresh,
  kPower1,
  kPower2,
  kPower3,
  kPower4,
  kPower5,
  kPower6,
  kPower7,
  kPower8,
  kDelayShorter,
  kDelayLonger,
  kPrecisionSmaller,
  kPrecisionLarger,
  kPrecisionSlightlySmaller,
  kPrecisionSlightlyLarger,
  kSound,
  kMode,
  kHelp,
  kEnd,
};
inline constexpr std::size_t kGameActions = 28;

struct GameActionInfo {
  GameAction action;
  std::string_view name;       // in the settings file: "thrust_up"
  std::string_view label;      // in the menu: "thrust up"
  std::string_view keystroke;  // the key the game knows it by, as scripts name it
};
std::span<const GameActionInfo> GameActions();
const GameActionInfo& InfoOf(GameAction action);
std::optional<GameAction> GameActionNamed(std::string_view name);
Keystroke KeystrokeOf(GameAction action);

// The direction of a thruster action; kNone for the others.
PadDirection DirectionOfAction(GameAction action);

// A key's name, the same in every host and without spaces, so that a list of them is one line:
// "Up", "KP8" (the keypad's), "F5", "Space", "Semicolon" (a comment's mark in the settings
// file), or the character a key types without Shift ("a", "[").
bool IsKeyName(std::string_view name);
// The keys that stay the host's own: the menu, fullscreen, screenshots.
bool IsHostKey(std::string_view name);

class KeyBindings {
 public:
  // The action of a key; nothing when it has none of its own (a key that types its character, or
  // one whose action was taken away: see Released).
  std::optional<GameAction> ActionOf(std::string_view key) const;
  // A key whose own action was given to another key: it gives nothing now.
  bool Released(std::string_view key) const;
  // A key the player or the laptop defaults gave an action: the host takes it over from its text.
  bool Overridden(std::string_view key) const;
  std::vector<std::string> KeysOf(GameAction action) const;

  // Gives action the key in place of its keys so far. Refused, with why, when key is no key, a
  // host key, or the key of another action.
  bool Bind(GameAction action, std::string_view key, std::string& why);
  // Every action back on its own keys.
  void Reset();

  bool operator==(const KeyBindings&) const = default;

 private:
  std::vector<std::pair<std::string, GameAction>> added_ = DefaultAdditions();
  std::vector<std::string> released_;

  static std::vector<std::pair<std::string, GameAction>> DefaultAdditions();
};

// The pad's buttons, each with an action or none.
class PadBindings {
 public:
  std::optional<GameAction> ActionOf(PadButton button) const { return actions_[static_cast<std::size_t>(button)]; }
  // Refused, with why, for the d-pad (the thrusters) and for a button that another action has.
  bool Bind(GameAction action, PadButton button, std::string& why);
  void Reset() { actions_ = Defaults(); }
  bool operator==(const PadBindings&) const = default;

 private:
  static std::array<std::optional<GameAction>, kPadButtons> Defaults();
  std::array<std::optional<GameAction>, kPadButtons> actions_ = Defaults();
};

std::string_view NameOfButton(PadButton button);
std::optional<PadButton> ButtonNamed(std::string_view name);

// A line of a kept key map: an action by its name ("stop") and a key's name ("Space"), or a pad
// button's ("south").
struct BindingLine {
  bool pad = false;
  std::string action;
  std::string value;
  bool operator==(const BindingLine&) const = default;
};
// Binds the lines in any order (a key may be free only once another action has moved off it).
// The lines refused, by their index, with why; their actions keep their keys.
std::vector<std::pair<std::size_t, std::string>> BindLines(const std::vector<BindingLine>& lines, KeyBindings& keys,
                                                           PadBindings& pad);
// The lines of the actions whose key or button differs from their own.
std::vector<BindingLine> ChangedBindings(const KeyBindings& keys, const PadBindings& pad);

}  // namespace zoomling
