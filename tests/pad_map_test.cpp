// The game pad map that every host with pads shares: buttons and directions to keystrokes, the
// stick's sectors and the repeat of a held direction.
#include "hosts/input/pad_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "hosts/input/key_bindings.h"
#include "hosts/input/key_names.h"

namespace zoomling {
namespace {

// Passed as the last argument of KeystrokeOfDirection and the second of Change and Repeat, where
// true stands for the text screen.
constexpr bool kGraphics = false;
constexpr bool kText = true;

// Builds a state with the given buttons pulled fully to 1.0. The buttons not named and the stick
// keep the defaults of PadState.
PadState With(std::initializer_list<PadButton> buttons) {
  PadState state;
  for (const PadButton button : buttons) state.buttons[static_cast<std::size_t>(button)] = 1.0;
  return state;
}

// Angles run clockwise from up, and stick_y is negative upwards. So 0 degrees at 1 gives x 0 and y
// -1, and 90 degrees gives x 1 and y about 0.
PadState Stick(double angle_degrees, double deflection) {
  PadState state;
  const double radians = angle_degrees * std::numbers::pi / 180;
  state.stick_x = deflection * std::sin(radians);
  state.stick_y = -deflection * std::cos(radians);
  return state;
}

// Turns keystrokes into key names, so that a failed comparison prints readable text and the order
// of the keystrokes is checked too.
std::vector<std::string> Names(const std::vector<Keystroke>& keystrokes) {
  std::vector<std::string> names;
  for (const Keystroke keystroke : keystrokes) names.push_back(NameOfKeystroke(keystroke));
  return names;
}

// An absent keystroke becomes the word "nothing", so that the tables can list it beside real key
// names.
std::string KeyNameOf(const std::optional<Keystroke>& keystroke) {
  return keystroke ? NameOfKeystroke(*keystroke) : "nothing";
}

TEST(PadMap, ButtonsGiveTheirKeys) {
  // The four D-pad buttons have no action of their own here, because they reach the game as
  // directions, which the next tests cover.
  const std::vector<std::pair<PadButton, std::string>> cases = {
      {PadButton::kSouth, "Ins"},        {PadButton::kWest, "Del"},          {PadButton::kEast, "Esc"},
      {PadButton::kNorth, "?"},          {PadButton::kStart, "Esc"},         {PadButton::kBack, "s"},
      {PadButton::kLeftShoulder, "["},   {PadButton::kRightShoulder, "]"},   {PadButton::kLeftTrigger, ","},
      {PadButton::kRightTrigger, "."},   {PadButton::kDpadUp, "nothing"},    {PadButton::kDpadDown, "nothing"},
      {PadButton::kDpadLeft, "nothing"}, {PadButton::kDpadRight, "nothing"}, {PadButton::kGuide, "nothing"},
  };
  const PadBindings defaults;
  for (const auto& [button, name] : cases) {
    const std::optional<GameAction> action = defaults.ActionOf(button);
    // KeystrokeOf needs an action, so a button without one is passed on as an empty optional and
    // compares as "nothing".
    EXPECT_EQ(KeyNameOf(action ? std::optional(KeystrokeOf(*action)) : std::nullopt), name) << int(button);
  }
}

TEST(PadMap, DirectionsAreThrustersInGraphicsAndTurnPagesOnTheTextScreen) {
  struct Case {
    PadDirection direction;
    std::string thruster;
    std::string on_text_screen;
  };
  // The columns are direction, key in graphics and key on the text screen. On the text screen the
  // three upward directions all become PgUp and the three downward ones PgDn, while plain left and
  // right keep their arrows.
  const Case cases[] = {
      {PadDirection::kNone, "nothing", "nothing"}, {PadDirection::kUp, "Up", "PgUp"},
      {PadDirection::kUpRight, "PgUp", "PgUp"},    {PadDirection::kRight, "Right", "Right"},
      {PadDirection::kDownRight, "PgDn", "PgDn"},  {PadDirection::kDown, "Down", "PgDn"},
      {PadDirection::kDownLeft, "End", "PgDn"},    {PadDirection::kLeft, "Left", "Left"},
      {PadDirection::kUpLeft, "Home", "PgUp"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyNameOf(KeystrokeOfDirection(c.direction, kGraphics)), c.thruster) << int(c.direction);
    EXPECT_EQ(KeyNameOf(KeystrokeOfDirection(c.direction, kText)), c.on_text_screen) << int(c.direction);
    // The way back is checked for the graphics column only, where each direction has a key of its
    // own. On the text screen PgUp stands for three directions, so it could not be turned back
    // into one. A row whose name gives no keystroke skips the check.
    if (const auto thruster = KeystrokeFromName(c.thruster)) {
      EXPECT_EQ(DirectionOfThruster(*thruster), c.direction);
    }
  }
  // Keys that are no thrusters give kNone, among them KP5, which lies in the middle of the
  // keypad's direction keys.
  for (const char* other : {"Ins", "KP5", "?", "Esc"}) {
    EXPECT_EQ(DirectionOfThruster(*KeystrokeFromName(other)), PadDirection::kNone) << other;
  }
}

TEST(PadMap, TheDpadPointsInEightDirectionsAndOppositesCancel) {
  using B = PadButton;
  // Opposites cancel on their own axis only: up, down and left together still give left.
  const std::vector<std::pair<PadState, PadDirection>> cases = {
      {With({}), PadDirection::kNone},
      {With({B::kDpadUp}), PadDirection::kUp},
      {With({B::kDpadUp, B::kDpadRight}), PadDirection::kUpRight},
      {With({B::kDpadRight}), PadDirection::kRight},
      {With({B::kDpadDown, B::kDpadRight}), PadDirection::kDownRight},
      {With({B::kDpadDown}), PadDirection::kDown},
      {With({B::kDpadDown, B::kDpadLeft}), PadDirection::kDownLeft},
      {With({B::kDpadLeft}), PadDirection::kLeft},
      {With({B::kDpadUp, B::kDpadLeft}), PadDirection::kUpLeft},
      {With({B::kDpadUp, B::kDpadDown}), PadDirection::kNone},
      {With({B::kDpadUp, B::kDpadDown, B::kDpadLeft}), PadDirection::kLeft},
  };
  for (std::size_t index = 0; index < cases.size(); ++index) {
    EXPECT_EQ(DirectionOf(cases[index].first), cases[index].second) << index;
  }
}

TEST(PadMap, TheStickHasEightSectorsOutsideItsDeadZone) {
  struct Case {
    double angle_degrees;
    double deflection;
    PadDirection direction;
  };
  // Each sector is 45 degrees wide and centred on its direction, so the edge beside up lies at
  // 22.5 degrees: 22 is still up and 23 is up-right. The angles 180 and -180 are the same point
  // and must agree. A deflection of 0.39 falls inside the dead zone and 0.41 outside it.
  const Case cases[] = {
      {0, 1, PadDirection::kUp},       {22, 1, PadDirection::kUp},      {23, 1, PadDirection::kUpRight},
      {45, 1, PadDirection::kUpRight}, {90, 1, PadDirection::kRight},   {135, 1, PadDirection::kDownRight},
      {180, 1, PadDirection::kDown},   {-180, 1, PadDirection::kDown},  {225, 1, PadDirection::kDownLeft},
      {-90, 1, PadDirection::kLeft},   {-45, 1, PadDirection::kUpLeft}, {-22, 1, PadDirection::kUp},
      {-23, 1, PadDirection::kUpLeft}, {90, 0.39, PadDirection::kNone}, {90, 0.41, PadDirection::kRight},
      {45, 0.39, PadDirection::kNone}, {0, 0, PadDirection::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DirectionOf(Stick(c.angle_degrees, c.deflection)), c.direction)
        << c.angle_degrees << " degrees at " << c.deflection;
  }
  // The D-pad takes precedence over the stick. Were the two added together, stick down and D-pad
  // left would give down-left.
  PadState both = Stick(180, 1);
  both.buttons[static_cast<std::size_t>(PadButton::kDpadLeft)] = 1;
  EXPECT_EQ(DirectionOf(both), PadDirection::kLeft);
}

TEST(PadMap, APressGivesOneKeystrokeAndAHalfPulledTriggerPresses) {
  Pad pad;
  // Two buttons that go down in one change give two keystrokes, here in the order Ins, s.
  EXPECT_EQ(Names(pad.Change(With({PadButton::kSouth, PadButton::kBack}), kGraphics, 0)),
            (std::vector<std::string>{"Ins", "s"}));
  EXPECT_TRUE(pad.Change(With({PadButton::kSouth, PadButton::kBack}), kGraphics, 1000).empty());
  // Change compares with the state before: kSouth is still held and stays silent, kBack was let go
  // and gives nothing, and kNorth is new.
  EXPECT_EQ(Names(pad.Change(With({PadButton::kSouth, PadButton::kNorth}), kGraphics, 2000)),
            (std::vector<std::string>{"?"}));
  // Letting go gives no keystroke but readies the button, so the next press of kSouth gives Ins
  // again.
  EXPECT_TRUE(pad.Change(With({}), kGraphics, 3000).empty());
  EXPECT_EQ(Names(pad.Change(With({PadButton::kSouth}), kGraphics, 4000)), (std::vector<std::string>{"Ins"}));
  EXPECT_FALSE(pad.Repeat(kGraphics, 10'000'000)) << "buttons do not repeat";

  PadState trigger;
  // A trigger counts as pressed from 0.5 on, with 0.5 itself included. Pulling it on to 1.0 is the
  // same press and gives no second keystroke.
  for (const double pull : {0.2, 0.49}) {
    trigger.buttons[static_cast<std::size_t>(PadButton::kRightTrigger)] = pull;
    EXPECT_TRUE(pad.Change(trigger, kGraphics, 5000).empty()) << pull;
  }
  trigger.buttons[static_cast<std::size_t>(PadButton::kRightTrigger)] = 0.5;
  EXPECT_EQ(Names(pad.Change(trigger, kGraphics, 6000)), (std::vector<std::string>{"."}));
  trigger.buttons[static_cast<std::size_t>(PadButton::kRightTrigger)] = 1.0;
  EXPECT_TRUE(pad.Change(trigger, kGraphics, 7000).empty());
}

TEST(PadMap, AHeldDirectionRepeatsAsAHeldKeyDoes) {
  Pad pad;
  constexpr std::int64_t kPress_us = 1'000'000;
  EXPECT_EQ(Names(pad.Change(With({PadButton::kDpadRight}), kGraphics, kPress_us)),
            (std::vector<std::string>{"Right"}));
  // The first repeat is due a whole kRepeatDelay_us after the press, and later ones follow at
  // kRepeatPeriod_us. A repeat comes at its due time exactly and not a microsecond earlier.
  EXPECT_EQ(pad.next_repeat_us(), kPress_us + kRepeatDelay_us);
  EXPECT_FALSE(pad.Repeat(kGraphics, kPress_us + kRepeatDelay_us - 1));
  EXPECT_EQ(KeyNameOf(pad.Repeat(kGraphics, kPress_us + kRepeatDelay_us)), "Right");
  EXPECT_FALSE(pad.Repeat(kGraphics, kPress_us + kRepeatDelay_us + kRepeatPeriod_us - 1));
  EXPECT_EQ(KeyNameOf(pad.Repeat(kGraphics, kPress_us + kRepeatDelay_us + kRepeatPeriod_us)), "Right");

  // A late host gets one repeat, not the ones it missed, and the next a period on.
  const std::int64_t late_us = kPress_us + kRepeatDelay_us + 10 * kRepeatPeriod_us + 7;
  EXPECT_EQ(KeyNameOf(pad.Repeat(kGraphics, late_us)), "Right");
  // A second call at the same moment gives nothing, since the next repeat is counted from late_us
  // and not from the schedule that was missed.
  EXPECT_FALSE(pad.Repeat(kGraphics, late_us));
  EXPECT_EQ(pad.next_repeat_us(), late_us + kRepeatPeriod_us);

  // The same direction from the stick as well changes nothing; the screen decides each repeat's key.
  PadState with_stick = With({PadButton::kDpadRight});
  with_stick.stick_x = 1;
  EXPECT_TRUE(pad.Change(with_stick, kGraphics, late_us + 1).empty());
  EXPECT_EQ(KeyNameOf(pad.Repeat(kText, late_us + kRepeatPeriod_us)), "Right");

  // Another direction fires at once and waits the whole delay again; letting go stops it.
  const std::int64_t turn_us = late_us + 2 * kRepeatPeriod_us;
  // Turning straight from right to up needs no release in between: the new direction counts as a
  // fresh press.
  EXPECT_EQ(Names(pad.Change(With({PadButton::kDpadUp}), kText, turn_us)), (std::vector<std::string>{"PgUp"}));
  EXPECT_FALSE(pad.Repeat(kText, turn_us + kRepeatDelay_us - 1));
  // The pad holds on to the direction, not to the key it gave: pressed as PgUp on the text screen,
  // up repeats as Up once the screen is in graphics.
  EXPECT_EQ(KeyNameOf(pad.Repeat(kGraphics, turn_us + kRepeatDelay_us)), "Up");
  EXPECT_TRUE(pad.Change(With({}), kGraphics, turn_us + kRepeatDelay_us + 1).empty());
  // With no direction held there is no time for a host to wake at, so the value is empty.
  EXPECT_FALSE(pad.next_repeat_us());
  EXPECT_FALSE(pad.Repeat(kGraphics, turn_us + 10 * kRepeatDelay_us));
}

}  // namespace
}  // namespace zoomling
