/*
 * Checks one steering call at a time: which way the orb thrusts, what demo mode does to the
 * player, and which pulse lines are drawn. Each case fills the screen with a background colour,
 * sets positions, speeds, thrusts and modes in the global world, calls SteerOrb and then reads
 * back velocities, random seed, last key and pixels. The speeds are set by hand, because the
 * steering compares the stored speeds and not the velocities.
 */
#include "sim/orb_steering.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/platform/graphics.h"
#include "shell/platform/scan_codes.h"
#include "shell/state/world_state.h"
#include "tests/support/test_machine.h"

namespace zoomling {
namespace {

constexpr double kSteeringTolerance = 1e-12;
// Neither of the two line colours, 0 and 15, so the black pixels counted later belong to the lines
// alone.
constexpr int kBackground = 5;
constexpr std::uint32_t kSeedBefore = 12345;

struct OrbPoint {
  int x;
  int y;
};

struct SteeringCase {
  std::string what;
  double orb_x, orb_y, player_x, player_y;
  double orb_speed, player_speed, orb_thrust, player_thrust;
  bool pro, demo;
  double orb_dvx, orb_dvy, player_dvx, player_dvy;
  std::vector<OrbPoint> pulse_ends;  // each pulse line runs from the orb's rounded centre
};

// The pulse lines flash in colour 15 and are drawn over at once in colour 0: on a coloured screen
// they leave black lines behind, which shows where they ran.
TEST(OrbSteering, AttackOrRetreatByTheSpeedRule) {
  // One case a row.
  // clang-format off
  const SteeringCase cases[] = {
      {"worked example, easy: the slower orb retreats", 130, 140, 100, 100, 1.0, 2.0, 1.0, 1.0, false, false,
       1, 1, 0, 0, {{140, 140}, {130, 150}}},
      {"worked example, pro: from 50 away it attacks", 130, 140, 100, 100, 1.0, 2.0, 1.0, 1.0, true, false,
       -1, -1, 0, 0, {{120, 140}, {130, 130}}},
      {"a stronger slower orb attacks from far", 130, 140, 100, 100, 1.0, 2.0, 1.1, 1.0, false, false,
       -1.1, -1.1, 0, 0, {{120, 140}, {130, 130}}},
      {"a stronger slower orb retreats from close by (6.5 is not more than 7)", 133, 104, 130, 100,
       1.0, 2.0, 1.1, 1.0, false, false, 1.1, 1.1, 0, 0, {{143, 104}, {133, 114}}},
      {"at the break-even distance it still retreats", 133, 104, 130, 100, 1.0, 2.0, 1.2, 1.0, false, false,
       1.2, 1.2, 0, 0, {{143, 104}, {133, 114}}},
      {"pro mode: at its break-even distance it still retreats", 103, 104, 100, 100, 1.0, 2.0, 0.2, 1.0, true, false,
       0.2, 0.2, 0, 0, {{113, 104}, {103, 114}}},
      {"pro mode: close by it still retreats", 100.3, 100.4, 100, 100, 1.0, 2.0, 1.0, 1.0, true, false,
       1, 1, 0, 0, {{110, 100}, {100, 110}}},
      {"the faster orb attacks", 130, 140, 100, 100, 3.0, 2.0, 1.0, 1.0, false, false,
       -1, -1, 0, 0, {{120, 140}, {130, 130}}},
      {"level across: only the vertical axis", 100, 140, 100, 100, 3.0, 2.0, 1.0, 1.0, false, false,
       0, -1, 0, 0, {{100, 130}}},
      {"level down: only the horizontal axis", 60, 100, 100, 100, 3.0, 2.0, 1.0, 1.0, false, false,
       1, 0, 0, 0, {{70, 100}}},
      {"on top of each other: no axis", 100, 100, 100, 100, 3.0, 2.0, 1.0, 1.0, false, false,
       0, 0, 0, 0, {}},
      {"magnets off: the lines still flash", 130, 140, 100, 100, 1.0, 2.0, 0.0, 1.0, false, false,
       0, 0, 0, 0, {{140, 140}, {130, 150}}},
      {"polarity reversed: pushed towards while the lines point away", 130, 140, 100, 100,
       1.0, 2.0, -1.0, 1.0, true, false, -1, -1, 0, 0, {{140, 140}, {130, 150}}},
      {"demo mode: the player flees an attack from its left", 100, 100, 130, 100, 3.0, 2.0, 1.0, 0.7, false, true,
       1, 0, 0.7, 0, {{110, 100}}},
      {"demo mode: the faster player hunts a retreating orb", 130, 140, 100, 100, 1.0, 2.0, 1.0, 1.2, false, true,
       1, 1, 1.2, 1.2, {{140, 140}, {130, 150}}},
  };
  // clang-format on
  for (const SteeringCase& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TestMachine machine;
    ResetWorldState();
    SetFillStyle(kSolidFill, kBackground);
    Bar(0, 0, GetMaxX(), GetMaxY());
    world.orbX = c.orb_x;
    world.orbY = c.orb_y;
    world.playerX = c.player_x;
    world.playerY = c.player_y;
    world.orbSpeed = c.orb_speed;
    world.playerSpeed = c.player_speed;
    world.orbThrust = c.orb_thrust;
    world.playerThrust = c.player_thrust;
    world.proMode = c.pro;
    world.demoMode = c.demo;
    // Starting velocities other than 0 show that the thrust is added to them and does not replace
    // them.
    world.orbVX = 0.5;
    world.orbVY = -0.5;
    world.playerVX = 2;
    world.playerVY = -2;
    world.lastKey = scan_code::kUp;
    machine.pc.random_seed = kSeedBefore;

    // The cases fit this rule: the orb attacks if its speed + distance * its thrust is more than
    // the player's speed + distance * the player's thrust, and otherwise retreats. At distance 5
    // with thrusts 1.1 and 1.0 that is 1 + 5.5 = 6.5 against 2 + 5 = 7, a retreat. Pro mode leaves
    // the player's thrust out: at distance 50, 51 against 2 is an attack.
    SteerOrb();

    EXPECT_NEAR(world.orbVX, 0.5 + c.orb_dvx, kSteeringTolerance);
    EXPECT_NEAR(world.orbVY, -0.5 + c.orb_dvy, kSteeringTolerance);
    EXPECT_NEAR(world.playerVX, 2 + c.player_dvx, kSteeringTolerance);
    EXPECT_NEAR(world.playerVY, -2 + c.player_dvy, kSteeringTolerance);
    // Demo mode adds its thrust to the player's velocity directly and leaves the last key as it
    // was.
    EXPECT_EQ(world.lastKey, scan_code::kUp);
    // The seed changes even where the bodies coincide and no line is drawn.
    EXPECT_NE(machine.pc.random_seed, kSeedBefore);

    // Every line is 11 pixels from the centre to its end, the centre shared.
    const OrbPoint from{static_cast<int>(c.orb_x + 0.5), static_cast<int>(c.orb_y + 0.5)};
    // Two lines share the centre pixel and so leave 1 + 20 = 21 black pixels, not 22.
    const int expected_black = c.pulse_ends.empty() ? 0 : 1 + 10 * static_cast<int>(c.pulse_ends.size());
    EXPECT_EQ(machine.CountPixels(0), expected_black);
    for (const OrbPoint& end : c.pulse_ends) {
      EXPECT_EQ(GetPixel(end.x, end.y), 0) << "end (" << end.x << ", " << end.y << ")";
      // A tenth of the line is one pixel in its direction: from 130 to 140, the pixel beyond is
      // 141.
      const OrbPoint beyond{end.x + (end.x - from.x) / 10, end.y + (end.y - from.y) / 10};
      EXPECT_EQ(GetPixel(beyond.x, beyond.y), kBackground) << "beyond (" << beyond.x << ", " << beyond.y << ")";
    }
    // Without a line, nothing here has set the drawing colour to 0.
    if (!c.pulse_ends.empty()) {
      EXPECT_EQ(GetColor(), 0);
    }
  }
}

// Two bodies falling from rest have equal speeds: no thrust, no lines, no re-seeding.
TEST(OrbSteering, EqualSpeedsChangeNothing) {
  testing::TestMachine machine;
  ResetWorldState();
  SetFillStyle(kSolidFill, kBackground);
  Bar(0, 0, GetMaxX(), GetMaxY());
  world.orbX = 130;
  world.orbY = 140;
  world.playerX = 100;
  world.playerY = 100;
  // Equality is settled before the attack rule: in pro mode, 0.3 + 50 * 1.0 against 0.3 would
  // otherwise be an attack.
  world.orbSpeed = world.playerSpeed = 0.3;
  world.orbThrust = world.playerThrust = 1.0;
  world.proMode = world.demoMode = true;
  machine.pc.random_seed = kSeedBefore;
  // Drawn lines leave colour 0 behind, so a 9 that is still there at the end shows that none was
  // drawn.
  SetColor(9);

  SteerOrb();

  EXPECT_EQ(world.orbVX, 0);
  EXPECT_EQ(world.orbVY, 0);
  EXPECT_EQ(world.playerVX, 0);
  EXPECT_EQ(world.playerVY, 0);
  EXPECT_EQ(machine.pc.random_seed, kSeedBefore);
  EXPECT_EQ(machine.CountPixels(0), 0);
  EXPECT_EQ(GetColor(), 9);
}

}  // namespace
}  // namespace zoomling
