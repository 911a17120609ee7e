// The key map on a laptop keyboard: every game action without a keypad, Ins, Home, End, PgUp,
// PgDn or Fn; two held arrows for a diagonal; keys and pad buttons given to other actions.
#include "hosts/input/key_bindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/input/held_thrusters.h"
#include "hosts/input/key_map.h"
#include "hosts/input/key_names.h"

namespace zoomling {
namespace {

// A laptop's keys: the grey arrows, Esc, Enter, Backspace, the function row and the characters.
KeyDown Grey(PcKey key) { return KeyDown{.key = key}; }
KeyDown Typing(char character) { return KeyDown{.character = character}; }

std::string NameOf(const std::optional<Keystroke>& keystroke) {
  return keystroke ? NameOfKeystroke(*keystroke) : "nothing";
}

// What a key gives: its keystroke, or the text its character types when it has none of its own
// (Shift included: '?' is typed on the '/' key, '+' on '=').
std::string Pressed(const KeyDown& key, const KeyBindings& bindings, std::string_view shifted_text = "") {
  const KeyDownMeaning meaning = MeaningOfKeyDown(key, bindings);
  if (meaning.keystroke) return NameOfKeystroke(*meaning.keystroke);
  if (meaning.owns_its_text) return "nothing";
  const std::string text = shifted_text.empty() ? std::string(1, key.character) : std::string(shifted_text);
  const std::vector<Keystroke> typed = KeystrokesOfText(text, bindings);
  return typed.empty() ? "nothing" : NameOfKeystroke(typed.front());
}

TEST(LaptopKeyboard, EveryStraightOrSingleKeyActionHasAKey) {
  const KeyBindings bindings;
  struct Case {
    GameAction action;
    KeyDown key;
    std::string shifted_text;
  };
  const std::vector<Case> cases = {
      {GameAction::kThrustUp, Grey(PcKey::kUp), ""},
      {GameAction::kThrustDown, Grey(PcKey::kDown), ""},
      {GameAction::kThrustLeft, Grey(PcKey::kLeft), ""},
      {GameAction::kThrustRight, Grey(PcKey::kRight), ""},
      {GameAction::kStop, Typing(' '), ""},
      {GameAction::kRefresh, Grey(PcKey::kBackspace), ""},
      {GameAction::kPower1, Grey(PcKey::kF1), ""},
      {GameAction::kPower2, Grey(PcKey::kF2), ""},
      {GameAction::kPower3, Grey(PcKey::kF3), ""},
      {GameAction::kPower4, Grey(PcKey::kF4), ""},
      {GameAction::kPower5, Grey(PcKey::kF5), ""},
      {GameAction::kPower6, Grey(PcKey::kF6), ""},
      {GameAction::kPower7, Grey(PcKey::kF7), ""},
      {GameAction::kPower8, Grey(PcKey::kF8), ""},
      {GameAction::kDelayShorter, Typing('['), ""},
      {GameAction::kDelayLonger, Typing(']'), ""},
      {GameAction::kPrecisionSmaller, Typing(','), ""},
      {GameAction::kPrecisionLarger, Typing('.'), ""},
      {GameAction::kPrecisionSlightlySmaller, Typing('-'), ""},
      {GameAction::kPrecisionSlightlyLarger, Typing('='), "+"},
      {GameAction::kSound, Typing('s'), ""},
      {GameAction::kMode, Typing('p'), ""},
      {GameAction::kHelp, Typing('/'), "?"},
      {GameAction::kEnd, Grey(PcKey::kEscape), ""},
  };
  std::vector<bool> covered(kGameActions);
  for (const Case& test : cases) {
    EXPECT_EQ(Pressed(test.key, bindings, test.shifted_text), InfoOf(test.action).keystroke)
        << InfoOf(test.action).name;
    covered[static_cast<std::size_t>(test.action)] = true;
  }
  // The diagonals come from two arrows (below): with them, nothing is left out.
  for (const GameAction diagonal : {GameAction::kThrustUpLeft, GameAction::kThrustUpRight, GameAction::kThrustDownLeft,
                                    GameAction::kThrustDownRight}) {
    covered[static_cast<std::size_t>(diagonal)] = true;
  }
  for (const GameActionInfo& info : GameActions()) {
    EXPECT_TRUE(covered[static_cast<std::size_t>(info.action)]) << info.name << " has no laptop key";
  }
}

// Each step: a key pressed (+) or let go (-) at a time, and what fires then.
TEST(LaptopKeyboard, TwoHeldArrowsFireTheDiagonalAndLettingGoFiresTheStraightThrusterAtOnce) {
  struct Step {
    char press_or_release;
    std::string key;
    PadDirection direction;
    std::string fired;
  };
  const std::vector<std::vector<Step>> cases = {
      {{'+', "Up", PadDirection::kUp, "Up"},
       {'+', "Right", PadDirection::kRight, "PgUp"},
       {'-', "Up", PadDirection::kUp, "Right"},
       {'-', "Right", PadDirection::kRight, "nothing"}},
      {{'+', "Up", PadDirection::kUp, "Up"},
       {'+', "Left", PadDirection::kLeft, "Home"},
       {'-', "Left", PadDirection::kLeft, "Up"}},
      {{'+', "Down", PadDirection::kDown, "Down"},
       {'+', "Left", PadDirection::kLeft, "End"},
       {'-', "Down", PadDirection::kDown, "Left"}},
      {{'+', "Right", PadDirection::kRight, "Right"},
       {'+', "Down", PadDirection::kDown, "PgDn"},
       {'-', "Right", PadDirection::kRight, "Down"}},
      // Opposite arrows: the one pressed last counts.
      {{'+', "Left", PadDirection::kLeft, "Left"},
       {'+', "Right", PadDirection::kRight, "Right"},
       {'-', "Right", PadDirection::kRight, "Left"}},
      // A remapped key joins the arrows alike.
      {{'+', "w", PadDirection::kUp, "Up"}, {'+', "d", PadDirection::kRight, "PgUp"}},
  };
  for (const std::vector<Step>& steps : cases) {
    HeldThrusters held;
    std::int64_t now_us = 0;
    for (const Step& step : steps) {
      now_us += 100'000;
      const std::optional<Keystroke> fired =
          step.press_or_release == '+' ? held.Press(step.key, step.direction, now_us) : held.Release(step.key, now_us);
      EXPECT_EQ(NameOf(fired), step.fired) << steps.front().key << " then " << step.press_or_release << step.key;
    }
  }
}

TEST(LaptopKeyboard, AHeldDiagonalRepeatsAsAPadsDiagonalDoes) {
  HeldThrusters held;
  held.Press("Up", PadDirection::kUp, 0);
  EXPECT_EQ(NameOf(held.Press("Left", PadDirection::kLeft, 1000)), "Home");
  EXPECT_EQ(held.next_repeat_us(), 1000 + kRepeatDelay_us);
  EXPECT_EQ(NameOf(held.Repeat(1000 + kRepeatDelay_us - 1)), "nothing");
  EXPECT_EQ(NameOf(held.Repeat(1000 + kRepeatDelay_us)), "Home");
  EXPECT_EQ(NameOf(held.Repeat(1000 + kRepeatDelay_us + kRepeatPeriod_us)), "Home");
  // Letting go restarts the straight thruster's own repeat.
  EXPECT_EQ(NameOf(held.Release("Left", 2'000'000)), "Up");
  EXPECT_EQ(held.next_repeat_us(), 2'000'000 + kRepeatDelay_us);
  held.Clear();
  EXPECT_FALSE(held.next_repeat_us());
}

TEST(KeyMap, ARemappedKeyActsAndTheOldOnesNoLongerDo) {
  KeyBindings bindings;
  std::string why;
  ASSERT_TRUE(bindings.Bind(GameAction::kStop, "x", why)) << why;
  EXPECT_EQ(Pressed(Typing('x'), bindings), "Ins");
  EXPECT_EQ(Pressed(Typing(' '), bindings), "Space");  // its own character again, which a match leaves alone
  EXPECT_EQ(Pressed(Grey(PcKey::kInsert), bindings), "nothing");
  EXPECT_EQ(Pressed(Grey(PcKey::kKeypad0), bindings), "nothing");
  EXPECT_EQ(bindings.KeysOf(GameAction::kStop), std::vector<std::string>{"x"});

  // A character's action moves too, and its text no longer acts; Shift is no matter for the new key.
  ASSERT_TRUE(bindings.Bind(GameAction::kHelp, "h", why)) << why;
  EXPECT_EQ(Pressed(Typing('h'), bindings), "?");
  EXPECT_EQ(Pressed(Typing('/'), bindings, "?"), "nothing");
  // A freed key may be taken by another action; back on its own key, an action acts as ever.
  ASSERT_TRUE(bindings.Bind(GameAction::kRefresh, "Space", why)) << why;
  EXPECT_EQ(Pressed(Typing(' '), bindings), "Del");
  ASSERT_TRUE(bindings.Bind(GameAction::kStop, "Ins", why)) << why;
  EXPECT_EQ(Pressed(Grey(PcKey::kInsert), bindings), "Ins");
  EXPECT_EQ(Pressed(Typing('x'), bindings), "x");
  bindings.Reset();
  EXPECT_EQ(bindings, KeyBindings());
}

TEST(KeyMap, AKeyInUseAHostKeyOrNoKeyIsRefusedAndNamed) {
  KeyBindings bindings;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Up", "Up is in use: thrust up"},
      {"s", "s is in use: sound on or off"},
      {"Backspace", "Backspace is in use: refresh the screen"},
      {"F10", "F10 is the host's own"},
      {"F11", "F11 is the host's own"},
      {"F12", "F12 is the host's own"},
      {"S", "\"S\" is not a key"},
      {"Hyper", "\"Hyper\" is not a key"},
  };
  for (const auto& [key, message] : cases) {
    std::string why;
    EXPECT_FALSE(bindings.Bind(GameAction::kStop, key, why)) << key;
    EXPECT_EQ(why, message);
  }
  EXPECT_EQ(bindings, KeyBindings());
  // Alt+Enter stays the host's, whatever is bound.
  EXPECT_EQ(MeaningOfKeyDown(KeyDown{.key = PcKey::kEnter, .alt = true}, bindings).host_action,
            HostKeyAction::kToggleFullscreen);
}

TEST(PadMap, AButtonGivenToAnotherActionActsAndTheOldOneNoLongerDoes) {
  PadBindings bindings;
  std::string why;
  EXPECT_FALSE(bindings.Bind(GameAction::kStop, PadButton::kNorth, why));
  EXPECT_EQ(why, "north is in use: help");
  EXPECT_FALSE(bindings.Bind(GameAction::kStop, PadButton::kDpadUp, why));
  EXPECT_FALSE(bindings.Bind(GameAction::kStop, PadButton::kGuide, why));
  EXPECT_FALSE(bindings.Bind(GameAction::kMode, PadButton::kStart, why));
  EXPECT_EQ(why, "start is in use: end the match");
  // Esc's two buttons become one.
  ASSERT_TRUE(bindings.Bind(GameAction::kEnd, PadButton::kEast, why)) << why;
  EXPECT_FALSE(bindings.ActionOf(PadButton::kStart));
  ASSERT_TRUE(bindings.Bind(GameAction::kMode, PadButton::kStart, why)) << why;
  Pad pad;
  PadState state;
  state.buttons[static_cast<std::size_t>(PadButton::kStart)] = 1;
  EXPECT_EQ(NameOfKeystroke(pad.Change(state, false, 0, &bindings).at(0)), "p");
}

}  // namespace
}  // namespace zoomling
