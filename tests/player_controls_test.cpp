/*
 * Checks what the extended keys do to the two bodies and their settings in the global world. A
 * test writes a known state with Apply, feeds keys to the test machine's keyboard, lets
 * HandleExtendedKey act and compares what Current reads back. HandleExtendedKey takes the waiting
 * codes itself and leaves the last one in world.lastKey, which is also what it acts on. Because
 * world is shared by all tests, the fixture resets it before each one.
 */
#include "sim/player_controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "shell/platform/adapter.h"
#include "shell/platform/graphics.h"
#include "shell/platform/keyboard.h"
#include "shell/platform/scan_codes.h"
#include "shell/state/world_state.h"
#include "tests/support/test_machine.h"

namespace zoomling {
namespace {

constexpr double kControlsTolerance = 1e-12;
// The share of the thrust that each axis gets on a diagonal, so that both together have the length
// of a straight thrust: 0.5 + 0.5 = 1.
const double kDiagonal = std::sqrt(0.5);

// The part of the world the keys act on.
struct Controlled {
  // The starting values of player and orb differ from each other, so that an exchange or a change
  // to the wrong body shows up in the comparison.
  double playerX = 100, playerY = 120, playerVX = 3, playerVY = -2;
  double orbX = 400, orbY = 300, orbVX = -1.5, orbVY = 0.25;
  double playerThrust = 1.0, orbThrust = 1.3, diagonalFactor = kDiagonal;
  bool demoMode = false;
};

// Writes these fields and no others: lastKey, precision and the stored speeds keep what an earlier
// step left in them.
void Apply(const Controlled& c) {
  world.playerX = c.playerX;
  world.playerY = c.playerY;
  world.playerVX = c.playerVX;
  world.playerVY = c.playerVY;
  world.orbX = c.orbX;
  world.orbY = c.orbY;
  world.orbVX = c.orbVX;
  world.orbVY = c.orbVY;
  world.playerThrust = c.playerThrust;
  world.orbThrust = c.orbThrust;
  world.diagonalFactor = c.diagonalFactor;
  world.demoMode = c.demoMode;
}

// The values are matched to the fields by position, so this list must keep the order in which
// Controlled declares them.
Controlled Current() {
  return {world.playerX, world.playerY, world.playerVX,     world.playerVY,  world.orbX,           world.orbY,
          world.orbVX,   world.orbVY,   world.playerThrust, world.orbThrust, world.diagonalFactor, world.demoMode};
}

void ExpectControlled(const Controlled& actual, const Controlled& expected) {
  EXPECT_NEAR(actual.playerX, expected.playerX, kControlsTolerance);
  EXPECT_NEAR(actual.playerY, expected.playerY, kControlsTolerance);
  EXPECT_NEAR(actual.playerVX, expected.playerVX, kControlsTolerance);
  EXPECT_NEAR(actual.playerVY, expected.playerVY, kControlsTolerance);
  EXPECT_NEAR(actual.orbX, expected.orbX, kControlsTolerance);
  EXPECT_NEAR(actual.orbY, expected.orbY, kControlsTolerance);
  EXPECT_NEAR(actual.orbVX, expected.orbVX, kControlsTolerance);
  EXPECT_NEAR(actual.orbVY, expected.orbVY, kControlsTolerance);
  EXPECT_NEAR(actual.playerThrust, expected.playerThrust, kControlsTolerance);
  EXPECT_NEAR(actual.orbThrust, expected.orbThrust, kControlsTolerance);
  EXPECT_NEAR(actual.diagonalFactor, expected.diagonalFactor, kControlsTolerance);
  EXPECT_EQ(actual.demoMode, expected.demoMode);
}

class PlayerControlsTest : public ::testing::Test {
 protected:
  PlayerControlsTest() {
    ResetWorldState();
    // Rebuilding the screen and drawing on it need a graphics mode; the pixel checks of the Del
    // test rest on the VGA one.
    world.graphMode = ModeOf(Adapter::kVga)->mode;
    world.precision = 4.0;  // thrust is never scaled by the precision
  }

  // As the match loop does: it reads the 0 of an extended key and leaves the rest to the controls.
  void PressExtended(const std::string& key) {
    machine.Press(key);
    // An extended key arrives as a 0 and then its scan code. Reading the 0 here leaves the scan
    // code waiting for HandleExtendedKey. A failed ASSERT leaves this helper only, not the test
    // that called it.
    ASSERT_EQ(ReadKey(), 0);
    HandleExtendedKey();
  }

  testing::TestMachine machine;
};

// The change is applied to a copy of the starting state, so a case names just the fields its key
// may touch, and the comparison catches a change to any other.
struct KeyCase {
  std::string key;
  std::uint8_t scan_code;
  std::function<void(Controlled&)> change;
};

TEST_F(PlayerControlsTest, KeyTable) {
  // Up is towards smaller y: with a thrust of 1.0 it takes playerVY from -2 to -3. Home takes the
  // diagonal share of about 0.707 from both speeds. The last three keys change nothing but
  // lastKey. Del and F5 have tests of their own below.
  const KeyCase cases[] = {
      {"Up", scan_code::kUp, [](Controlled& c) { c.playerVY = -3; }},
      {"Down", scan_code::kDown, [](Controlled& c) { c.playerVY = -1; }},
      {"Left", scan_code::kLeft, [](Controlled& c) { c.playerVX = 2; }},
      {"Right", scan_code::kRight, [](Controlled& c) { c.playerVX = 4; }},
      {"Home", scan_code::kHome, [](Controlled& c) { c.playerVY = -2 - kDiagonal, c.playerVX = 3 - kDiagonal; }},
      {"PgUp", scan_code::kPgUp, [](Controlled& c) { c.playerVY = -2 - kDiagonal, c.playerVX = 3 + kDiagonal; }},
      {"End", scan_code::kEnd, [](Controlled& c) { c.playerVY = -2 + kDiagonal, c.playerVX = 3 - kDiagonal; }},
      {"PgDn", scan_code::kPgDn, [](Controlled& c) { c.playerVY = -2 + kDiagonal, c.playerVX = 3 + kDiagonal; }},
      {"Ins", scan_code::kIns, [](Controlled& c) { c.playerVX = 0, c.playerVY = 0; }},
      {"F1", scan_code::kF1, [](Controlled& c) { c.orbThrust = 0; }},
      {"F2", scan_code::kF2, [](Controlled& c) { c.orbThrust = -1.3; }},
      {"F3", scan_code::kF3,
       [](Controlled& c) {
         // The copy is needed because the next line overwrites the player's values before the orb
         // receives them.
         const Controlled before = c;
         c.playerX = before.orbX, c.playerY = before.orbY, c.playerVX = before.orbVX, c.playerVY = before.orbVY;
         c.orbX = before.playerX, c.orbY = before.playerY, c.orbVX = before.playerVX, c.orbVY = before.playerVY;
       }},
      {"F4", scan_code::kF4, [](Controlled& c) { c.playerThrust = 1.3, c.orbThrust = 1.0; }},
      {"F6", scan_code::kF6, [](Controlled& c) { c.diagonalFactor = 1.0; }},
      {"F7", scan_code::kF7, [](Controlled& c) { c.playerVX = 6, c.playerVY = -4; }},
      {"F8", scan_code::kF8, [](Controlled& c) { c.demoMode = true; }},
      {"KP5", scan_code::kKeypad5, [](Controlled&) {}},
      {"F9", scan_code::kF9, [](Controlled&) {}},
      {"F10", scan_code::kF10, [](Controlled&) {}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.key);
    const Controlled before;
    Apply(before);
    PressExtended(c.key);
    Controlled expected = before;
    c.change(expected);
    ExpectControlled(Current(), expected);
    EXPECT_EQ(world.lastKey, c.scan_code);
  }
}

// Pressed again, the exchange and toggle keys undo themselves; F2 keeps a zero thrust a plain zero.
TEST_F(PlayerControlsTest, SecondPressesRestore) {
  // For F2, for example, orbThrust goes from 1.3 to -1.3 and back to 1.3.
  for (const std::string key : {"F2", "F3", "F4", "F8"}) {
    SCOPED_TRACE(key);
    const Controlled before;
    Apply(before);
    PressExtended(key);
    PressExtended(key);
    ExpectControlled(Current(), before);
  }
  PressExtended("F1");
  PressExtended("F2");
  EXPECT_EQ(world.orbThrust, 0.0);
  // The comparison with 0.0 above also holds for -0.0, so the sign has to be checked separately.
  EXPECT_FALSE(std::signbit(world.orbThrust));
}

TEST_F(PlayerControlsTest, ElectromagnetsGiveTheDiagonalsFullThrustOnEachAxis) {
  // The player starts at rest, so the speed after one press is the thrust itself: about 0.707 on
  // each axis, 1.0 in length.
  Apply(Controlled{.playerVX = 0, .playerVY = 0});
  PressExtended("Home");
  const double with_thrusters = std::hypot(world.playerVX, world.playerVY);
  EXPECT_NEAR(with_thrusters, 1.0, kControlsTolerance);
  PressExtended("F6");
  // Apply writes every field of Controlled, so the factor that F6 has just set must be carried
  // over, or the default would replace it.
  Apply(Controlled{.playerVX = 0, .playerVY = 0, .diagonalFactor = world.diagonalFactor});
  PressExtended("Home");
  EXPECT_NEAR(world.playerVX, -1.0, kControlsTolerance);
  EXPECT_NEAR(world.playerVY, -1.0, kControlsTolerance);
  EXPECT_NEAR(std::hypot(world.playerVX, world.playerVY), std::sqrt(2.0) * with_thrusters, kControlsTolerance);
}

// Only the last code read acts; a character that equals a scan code acts as that key.
TEST_F(PlayerControlsTest, TheLastCodeReadIsTheOneActedOn) {
  struct BufferCase {
    std::string name;
    std::vector<std::string> keys;
    std::uint8_t last_key;
    double player_vx;
    double player_vy;
  };
  // The keys stay in the buffer, the leading 0 of the extended ones included, and one call takes
  // them all. 'H' has the code 72, the scan code of Up, and 'R' has 82, that of Ins.
  const BufferCase cases[] = {
      {"an extended key, then an ordinary key", {"Up", "x"}, 'x', 3, -2},
      {"two thrusters: one action", {"Up", "Left"}, scan_code::kLeft, 2, -2},
      {"the same thruster twice: still one action", {"Up", "Up"}, scan_code::kUp, 3, -3},
      {"capital H typed acts as Up", {"H"}, 'H', 3, -3},
      {"capital R typed stops", {"R"}, 'R', 0, 0},
      {"a lower-case letter does nothing here", {"h"}, 'h', 3, -2},
  };
  for (const BufferCase& c : cases) {
    SCOPED_TRACE(c.name);
    Apply(Controlled{});
    for (const std::string& key : c.keys) machine.Press(key);
    HandleExtendedKey();
    EXPECT_FALSE(KeyPressed());
    EXPECT_EQ(world.lastKey, c.last_key);
    EXPECT_NEAR(world.playerVX, c.player_vx, kControlsTolerance);
    EXPECT_NEAR(world.playerVY, c.player_vy, kControlsTolerance);
  }
}

// With nothing waiting the code already there is acted on: the story repeats a thruster so;
// the match loop's call after a frame without keys comes with 0 and does nothing.
TEST_F(PlayerControlsTest, WithNothingWaitingTheCodeAlreadyThereActs) {
  Apply(Controlled{});
  // The code is set directly, with no key pressed. It stays in place after a call, so two calls
  // thrust twice: playerVY goes from -2 to -3 to -4.
  world.lastKey = scan_code::kUp;
  HandleExtendedKey();
  HandleExtendedKey();
  EXPECT_NEAR(world.playerVY, -4, kControlsTolerance);
  world.lastKey = 0;
  HandleExtendedKey();
  ExpectControlled(Current(), Controlled{.playerVY = -4});
  EXPECT_EQ(world.lastKey, 0);
}

TEST_F(PlayerControlsTest, DelRebuildsTheScreen) {
  Apply(Controlled{});
  SetColor(9);
  // The line runs through (320, 300), so that pixel shows below whether the old drawing is gone.
  Line(300, 300, 340, 300);
  const int modes_before = machine.host.modes_entered;
  PressExtended("Del");
  EXPECT_EQ(machine.host.modes_entered, modes_before + 1);
  EXPECT_EQ(GetPixel(320, 300), 0);
  EXPECT_EQ(GetPixel(15, 240), 15);  // the frame's innermost ring
  ExpectControlled(Current(), Controlled{});
  EXPECT_EQ(world.lastKey, scan_code::kDel);
}

// F5 puts the orb within reach, so the point is decided at once on the stored speeds; its scan
// code is also '?' and must not reach the match loop as the help key.
TEST_F(PlayerControlsTest, F5ForcesACollisionThatTheFasterBodyWins) {
  Apply(Controlled{.playerThrust = 1.0, .orbThrust = 1.0});
  world.precision = 2.0;
  // The stored speeds are set apart from playerVX and playerVY. With 5 against 1 the player wins
  // the point, and the winner's thrust grows from 1.0 to 1.1 while the orb's stays.
  world.playerSpeed = 5.0;
  world.orbSpeed = 1.0;
  PressExtended("F5");
  EXPECT_NEAR(world.playerThrust, 1.1, 1e-9);
  EXPECT_NEAR(world.orbThrust, 1.0, 1e-9);
  EXPECT_NE(world.lastKey, scan_code::kF5);
}

}  // namespace
}  // namespace zoomling
