/*
 * Works through a point from the arithmetic of thrust, message and ring colour up to whole
 * collisions and the end of a match. The first tests call the helpers directly; the fixtures fill
 * the global world, call CheckCollision and read the outcome from world and from the machine's
 * clock and speaker events. Since world is shared, SetUp resets it before each test, and loops
 * whose rows must start level call it again. Other loops leave it out, because they need the
 * thrust to build up from one point to the next.
 */
#include "sim/collision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/platform/graphics.h"
#include "shell/platform/keyboard.h"
#include "shell/platform/speaker.h"
#include "shell/state/world_state.h"
#include "sim/point_message.h"
#include "sim/rings.h"
#include "tests/support/test_machine.h"

namespace zoomling {
namespace {

// The last four bytes of a point message: the thrust's digits and "!".
std::string MessageEnding(PointWinner winner, double thrust) {
  const std::string message = PointMessage(winner, thrust);
  // The message must have at least four characters, or the subtraction wraps and substr throws. A
  // tie's message carries no thrust, so this is of use for the two winners' messages.
  return message.substr(message.size() - 4);
}

TEST(ThrustArithmetic, TenPointsFromOneShowEveryTenthAndReachTwo) {
  const char* const endings[] = {"1.1!", "1.2!", "1.3!", "1.4!", "1.5!", "1.6!", "1.7!", "1.8!", "1.9!", "2.0!"};
  double thrust = 1.0;
  for (int point = 1; point <= 10; ++point) {
    // Added step by step, as points are, so that rounding errors gather as they would in a match.
    thrust += kThrustIncrement;
    EXPECT_EQ(MessageEnding(PointWinner::kPlayer, thrust), endings[point - 1]) << "point " << point;
    // The last tenth shown and the threshold must agree: 2.0 is reached at the tenth point and not
    // a point earlier.
    EXPECT_EQ(thrust >= 2.0, point == 10) << "point " << point;
  }
}

TEST(ThrustArithmetic, FromZeroTheOrbsMessagesRepeatAndSkipNoTenth) {
  const char* const endings[] = {"0.1!", "0.2!", "0.3!", "0.4!", "0.5!", "0.6!", "0.7!", "0.8!", "0.9!", "1.0!"};
  double thrust = 0.0;
  for (int point = 1; point <= 10; ++point) {
    // Starting from zero is the harder case. Ten additions of a plain double 0.1 give
    // 0.7999999999999999 at the eighth, which truncates to 0.7 and would show that tenth twice.
    // Keep this in mind before touching kThrustIncrement or the way the digits are made.
    thrust += kThrustIncrement;
    EXPECT_EQ(MessageEnding(PointWinner::kOrb, thrust), endings[point - 1]) << "point " << point;
  }
}

TEST(PointMessage, NamesTheWinnerAndItsNewThrust) {
  EXPECT_EQ(PointMessage(PointWinner::kOrb, 1.1), "Orb wins point!  New m/s^2 = 1.1!");
  EXPECT_EQ(PointMessage(PointWinner::kPlayer, 1.1), "You win point!  New m/s^2 = 1.1!");
  EXPECT_EQ(PointMessage(PointWinner::kTie, 1.1), "Tie between points!");
}

struct ThrustTextCase {
  double thrust;
  const char* text;
};

// Units and tenths truncated, each written as the character 48 + its value.
TEST(ThrustText, WritesUnitsAndTruncatedTenthsAsCharacterCodes) {
  // In the last row the units truncate to 0 and the tenths to -1, and 48 - 1 is the slash. The
  // extra 1e-12 keeps the tenths clear of rounding on the wrong side of -1.
  const ThrustTextCase cases[] = {
      {0.0, "0.0!"},          {1.1, "1.1!"}, {1.99, "1.9!"}, {9.95, "9.9!"}, {10.0, ":.0!"},  // 48 + 10 is the colon
      {-1.0, "/.0!"},  // below "0" for a negative thrust
      {-0.1 - 1e-12, "0./!"},
  };
  for (const ThrustTextCase& c : cases) EXPECT_EQ(ThrustText(c.thrust), c.text) << c.thrust;
}

TEST(DecidePoint, ComparesTheSpeedsExactly) {
  const double speed = 3.0;
  // nextafter gives the closest double above 3.0, so the smallest possible difference must decide
  // the point. Any tolerance in the comparison would turn these two into ties.
  EXPECT_EQ(DecidePoint(speed, std::nextafter(speed, 4.0)), PointWinner::kOrb);
  EXPECT_EQ(DecidePoint(std::nextafter(speed, 4.0), speed), PointWinner::kPlayer);
  EXPECT_EQ(DecidePoint(speed, speed), PointWinner::kTie);
}

TEST(RingColors, BrightenForThePlayerAndDarkenForTheOrb) {
  // One entry for each radius from kFirstRingRadius on. If the range of radii grows, this table
  // must grow with it, or the loop reads past its end.
  const int player[] = {0, 1, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 10, 10, 11, 11, 12, 12, 13};
  for (int radius = kFirstRingRadius; radius <= kLastRingRadius; ++radius) {
    EXPECT_EQ(RisingRingColor(radius, 15), player[radius - kFirstRingRadius]) << radius;
    // The falling colour mirrors the rising one about the highest colour, so one table serves
    // both: where one gives 4, the other gives 11.
    EXPECT_EQ(FallingRingColor(radius, 15), 15 - player[radius - kFirstRingRadius]) << radius;
    EXPECT_EQ(RisingRingColor(radius, 1), 0) << radius;
  }
}

// The machine is a member and so exists before SetUp runs, which reads the video mode from it.
class CollisionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset has to come first, or it would undo the settings below. The machine is not renewed
    // when a test calls SetUp again: its clock and speaker events run on, so tests note where they
    // stand before each collision.
    ResetWorldState();
    world.graphMode = machine.pc.video.mode.mode;
    world.precision = 2.0;
    world.delayMs = 50;
    world.soundOn = true;
    world.playerThrust = 1.0;
    world.orbThrust = 1.0;
    world.diagonalFactor = std::sqrt(0.5);
  }

  // Both bodies moving, the orb at an offset from the player, the player the faster.
  void PlaceForCollision(double dx, double dy) {
    // Positions, velocities and speeds are set but thrusts are not, so calling this again between
    // collisions keeps the score. The speeds are written by hand to match the velocities, 3 for
    // the player and 2 for the orb.
    world.playerX = 200.0;
    world.playerY = 200.0;
    world.orbX = world.playerX + dx;
    world.orbY = world.playerY + dy;
    world.playerVX = 3.0;
    world.orbVY = -2.0;
    world.playerSpeed = 3.0;
    world.orbSpeed = 2.0;
  }

  testing::TestMachine machine;
};

struct OffsetCase {
  double dx;
  double dy;
  bool collides;
};

TEST_F(CollisionTest, CentresAtMostTwelvePixelsApartCollide) {
  // The limit of 12 is inclusive and measured in a straight line: 9 and 8 are each below it, but
  // their distance is the root of 145, about 12.04, and misses.
  const OffsetCase cases[] = {
      {12.0, 0.0, true},    {0.0, -12.0, true},   {-12.0, 0.0, true}, {-5.0, 5.0, true},  // F5's offset
      {12.001, 0.0, false}, {0.0, 12.001, false}, {9.0, 8.0, false},
  };
  for (const OffsetCase& c : cases) {
    SetUp();
    PlaceForCollision(c.dx, c.dy);
    world.lastKey = 0;
    const std::uint64_t start_us = machine.pc.now_us;
    const std::size_t sounds_before = machine.host.speaker_events.size();
    CheckCollision();
    // The player is placed as the faster body, so a rise in its thrust is the sign that a point
    // was scored.
    EXPECT_EQ(world.playerThrust > 1.0, c.collides) << c.dx << ", " << c.dy;
    EXPECT_EQ(world.lastKey, c.collides ? kNeutralKey : 0) << c.dx << ", " << c.dy;
    if (!c.collides) {
      // Only the distance was computed: no rings, no sound, no pause (the shortest is 1 ms).
      EXPECT_LT(machine.pc.now_us - start_us, 1000u);
      EXPECT_EQ(machine.host.speaker_events.size(), sounds_before);
      EXPECT_EQ(world.orbX, world.playerX + c.dx);
    }
  }
}

// After every point that does not end the match the bodies start the next bout at rest, in the
// start square, well apart, with the speaker silent.
TEST_F(CollisionTest, APointPlacesBothBodiesAtRestWellApart) {
  const int height = GetMaxY();
  const double low = height / 4.0;
  // The square spans the same range in x and y. With a GetMaxY() of 479 it runs from 119.75 to
  // 357.75, and the bodies must be more than 239 apart.
  const double high = low + height / 2 - 1;
  for (int point = 1; point <= 5; ++point) {
    // No SetUp here, so the player's five wins add up from 1.0 to the 1.5 checked at the end.
    PlaceForCollision(-5.0, 5.0);
    CheckCollision();
    for (double coordinate : {world.playerX, world.playerY, world.orbX, world.orbY}) {
      EXPECT_GE(coordinate, low);
      EXPECT_LE(coordinate, high);
    }
    EXPECT_EQ(world.playerVX, 0.0);
    EXPECT_EQ(world.playerVY, 0.0);
    EXPECT_EQ(world.orbVX, 0.0);
    EXPECT_EQ(world.orbVY, 0.0);
    EXPECT_GT(std::hypot(world.orbX - world.playerX, world.orbY - world.playerY), height / 2);
    EXPECT_EQ(machine.pc.speaker_hz, 0);
    EXPECT_EQ(world.lastKey, kNeutralKey);
  }
  EXPECT_NEAR(world.playerThrust, 1.5, 1e-9);
  EXPECT_EQ(world.orbThrust, 1.0);
}

TEST_F(CollisionTest, EachSideWinsOnItsSpeedAndATieRaisesBoth) {
  struct SpeedCase {
    double player_speed;
    double orb_speed;
    double player_thrust;
    double orb_thrust;
  };
  const SpeedCase cases[] = {{3.0, 2.0, 1.1, 1.0}, {2.0, 3.0, 1.0, 1.1}, {2.5, 2.5, 1.1, 1.1}};
  for (const SpeedCase& c : cases) {
    SetUp();
    PlaceForCollision(-5.0, 5.0);
    // Must follow PlaceForCollision, which writes its own speeds. The velocities stay as they
    // were, so it is the speed fields that decide the point.
    world.playerSpeed = c.player_speed;
    world.orbSpeed = c.orb_speed;
    CheckCollision();
    EXPECT_NEAR(world.playerThrust, c.player_thrust, 1e-9) << c.player_speed << " vs " << c.orb_speed;
    EXPECT_NEAR(world.orbThrust, c.orb_thrust, 1e-9) << c.player_speed << " vs " << c.orb_speed;
  }
}

// The tones from an index on, a frequency held by several calls counted once.
std::vector<std::uint16_t> TonesFrom(const std::vector<testing::SpeakerEvent>& events, std::size_t first) {
  std::vector<std::uint16_t> tones;
  for (std::size_t i = first; i < events.size(); ++i) {
    // Only neighbours are merged: 440, 440, 0, 440 becomes 440, 0, 440.
    if (tones.empty() || tones.back() != events[i].frequency_hz) tones.push_back(events[i].frequency_hz);
  }
  return tones;
}

// The sweep rises from 20 Hz (10 Hz is below the speaker) to 1000 Hz in steps of 20 / precision
// milliseconds, whatever the sound setting says, and is still sounding when the announcement begins.
TEST_F(CollisionTest, ThePointToneSweepsUpInStepsScaledByThePrecision) {
  struct SweepCase {
    double precision;
    bool sound_on;
    std::uint64_t step_us;
  };
  // A step is rounded to whole milliseconds: 20 / 3.0 is 6.67 and becomes 7 ms. The row with the
  // sound off expects the same sweep as the first.
  const SweepCase cases[] = {{2.0, true, 10000}, {0.5, true, 40000}, {2.0, false, 10000}, {3.0, true, 7000}};
  for (const SweepCase& c : cases) {
    SetUp();
    world.precision = c.precision;
    world.soundOn = c.sound_on;
    // With a tone already on, the silence before the rings is a real change and so leaves an event
    // to find.
    Sound(500);
    PlaceForCollision(-5.0, 5.0);
    const std::size_t first = machine.host.speaker_events.size();
    CheckCollision();
    const auto& events = machine.host.speaker_events;
    // Covers the highest index used below, at_1000_hz + 1, which is first + 100.
    ASSERT_GT(events.size(), first + 100);
    EXPECT_EQ(events[first].frequency_hz, 0) << "silenced before the rings";
    const std::vector<std::uint16_t> tones = TonesFrom(events, first + 1);
    ASSERT_GE(tones.size(), 99u);
    // Steps 2 to 100 give 20 to 1000 Hz at indices 0 to 98, hence the 99 tones asked for above.
    for (int step = 2; step <= 100; ++step)
      EXPECT_EQ(tones[static_cast<std::size_t>(step - 2)], 10 * step) << c.precision;
    const std::size_t at_20_hz = first + 1;
    const std::size_t at_1000_hz = at_20_hz + 98;
    // The steps were checked on merged tones, but the times come from the raw events. This makes
    // sure that the same offset still points at 1000 Hz there.
    ASSERT_EQ(events[at_1000_hz].frequency_hz, 1000);
    // Each step's pause, and the speaker's ports.
    EXPECT_GE(events[at_1000_hz].time_us - events[at_20_hz].time_us, 98 * c.step_us) << c.precision;
    // Each of the 98 steps may cost up to 100 us beyond its pause.
    EXPECT_LT(events[at_1000_hz].time_us - events[at_20_hz].time_us, 98 * (c.step_us + 100)) << c.precision;
    EXPECT_NE(events[at_1000_hz + 1].frequency_hz, 0) << "the announcement's first ring tone follows at once";
  }
}

class MatchPointTest : public CollisionTest {
 protected:
  // A key soon after the point ends the verdict animation; the verdict screen holds 5 s.
  void CollideEndingTheAnimation(double player_speed, double orb_speed) {
    PlaceForCollision(-5.0, 5.0);
    world.playerSpeed = player_speed;
    world.orbSpeed = orb_speed;
    // The key has to be queued before the call, since CheckCollision does not return until the
    // verdict is over.
    machine.PressAt(machine.pc.now_us + 3000000, "x");
    CheckCollision();
  }
};

TEST_F(MatchPointTest, ThePlayersTenthPointEndsTheMatch) {
  for (int point = 1; point <= 9; ++point) {
    PlaceForCollision(-5.0, 5.0);
    CheckCollision();
  }
  EXPECT_LT(world.playerThrust, 2.0);
  // A velocity of zero shows that the bodies were placed for another bout, so the match was still
  // open after nine points.
  EXPECT_EQ(world.playerVX, 0.0) << "nine points are followed by bouts";
  CollideEndingTheAnimation(3.0, 2.0);
  EXPECT_GE(world.playerThrust, 2.0);
  EXPECT_EQ(ThrustText(world.playerThrust), "2.0!");
  EXPECT_EQ(world.orbThrust, 1.0);
  EXPECT_EQ(world.playerVX, 0.5) << "the player's fields hold the verdict text's motion";
  // The key that ended the animation stays in lastKey, where a point followed by a bout leaves
  // kNeutralKey.
  EXPECT_EQ(world.lastKey, 'x');
  EXPECT_EQ(machine.pc.speaker_hz, 0);
}

TEST_F(MatchPointTest, ATiedPointAtOnePointNineEachEndsTheMatchWithBothAtTwo) {
  for (int point = 1; point <= 9; ++point) {
    // Nine additions instead of a plain 1.9, so both sides carry the rounding that nine played
    // points would leave.
    world.playerThrust += kThrustIncrement;
    world.orbThrust += kThrustIncrement;
  }
  const std::size_t first = machine.host.speaker_events.size();
  CollideEndingTheAnimation(2.5, 2.5);
  EXPECT_EQ(ThrustText(world.playerThrust), "2.0!");
  EXPECT_EQ(ThrustText(world.orbThrust), "2.0!");
  EXPECT_GE(world.playerThrust, 2.0);
  EXPECT_GE(world.orbThrust, 2.0);
  const std::vector<std::uint16_t> tones = TonesFrom(machine.host.speaker_events, first);
  const auto sweep_end = std::find(tones.begin(), tones.end(), 1000);
  ASSERT_NE(sweep_end, tones.end());
  // The search starts at the top of the sweep because the sweep itself passes through 220 Hz on
  // its way up.
  EXPECT_EQ(std::find(sweep_end, tones.end(), 220), tones.end()) << "no bout is announced after the last point";
}

}  // namespace
}  // namespace zoomling
