/*
 * Runs single steps of either body and compares position, velocity, speed and speaker tone with
 * worked values. The bodies live in the global world, so a test starts from a reset one, sets the
 * precision, places a body, steps it and reads the state back. The emulated machine supplies the
 * screen mode that fixes the limits and the speaker that tells whether a body bounced. The Mover
 * parameter picks the fields, the step function and the tone, so both bodies are held to the same
 * rules.
 */
#include "sim/motion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "shell/platform/speaker.h"
#include "shell/state/world_state.h"
#include "tests/support/test_machine.h"

namespace zoomling {
namespace {

constexpr double kTolerance = 1e-9;
constexpr std::uint16_t kPlayerTone_hz = 1760;
constexpr std::uint16_t kOrbTone_hz = 880;

// 640 x 480 in 16 colours: the centre stays within 20 ... 619 across and 20 ... 459 down.
constexpr double kXMin = 20;
constexpr double kXMax = 619;
constexpr double kYMin = 20;
constexpr double kYMax = 459;

struct BodyState {
  double x = 0;
  double y = 0;
  double vx = 0;
  double vy = 0;
};

enum class Mover { kPlayer, kOrb };

// The stored speed is left alone, since the step works it out from the velocity it ends with.
void Place(Mover mover, const BodyState& body) {
  (mover == Mover::kPlayer ? world.playerX : world.orbX) = body.x;
  (mover == Mover::kPlayer ? world.playerY : world.orbY) = body.y;
  (mover == Mover::kPlayer ? world.playerVX : world.orbVX) = body.vx;
  (mover == Mover::kPlayer ? world.playerVY : world.orbVY) = body.vy;
}

BodyState StateOf(Mover mover) {
  if (mover == Mover::kPlayer) return {world.playerX, world.playerY, world.playerVX, world.playerVY};
  return {world.orbX, world.orbY, world.orbVX, world.orbVY};
}

double SpeedOf(Mover mover) { return mover == Mover::kPlayer ? world.playerSpeed : world.orbSpeed; }

void Step(Mover mover) { mover == Mover::kPlayer ? MovePlayer() : MoveOrb(); }

std::uint16_t ToneOf(Mover mover) { return mover == Mover::kPlayer ? kPlayerTone_hz : kOrbTone_hz; }

std::string NameOf(Mover mover) { return mover == Mover::kPlayer ? "player" : "orb"; }

class MotionTest : public ::testing::TestWithParam<Mover> {
 protected:
  void SetUp() override { ResetWorldState(); }
  testing::TestMachine machine;
};

// One step from before to after. The speed is the length of the velocity after any bounce: -1.8 on
// both axes gives the square root of 6.48, about 2.5456.
struct StepCase {
  std::string what;
  double precision;
  BodyState before;
  BodyState after;
  double speed;
  bool bounces;
};

// The cases fit this rule: vy gains 0.1 whatever the precision, then each axis advances by its
// velocity / precision. Past a limit, the velocity is multiplied by -0.9 and the body goes back
// 1.125 times its advance. With precision 2 and vx 4, x = 618 advances to 620, past 619, and
// returns 2.25 to 617.75. If the way back does not end within the limits, the body is put on the
// limit it had passed. A starting vy of -0.1 cancels the gain and keeps y still.
TEST_P(MotionTest, OneStepFollowsTheRule) {
  const Mover mover = GetParam();
  const StepCase cases[] = {
      {"at rest in mid-air", 2, {300, 200, 0, 0}, {300, 200.05, 0, 0.1}, 0.1, false},
      {"a smaller precision takes longer strides", 0.5, {300, 200, 3, -0.1}, {306, 200, 3, 0}, 3, false},
      {"past the right limit; the speed follows the bounce",
       2,
       {kXMax - 1, 200, 4, -0.1},
       {kXMax - 1.25, 200, -3.6, 0},
       3.6,
       true},
      {"past the left limit", 2, {kXMin + 1, 200, -4, -0.1}, {kXMin + 1.25, 200, 3.6, 0}, 3.6, true},
      {"ending exactly on the right limit", 2, {kXMax - 2, 200, 4, -0.1}, {kXMax, 200, 4, 0}, 4, false},
      {"ending exactly on the left limit", 2, {kXMin + 2, 200, -4, -0.1}, {kXMin, 200, -4, 0}, 4, false},
      {"past the floor", 1, {300, kYMax - 1, 0, 1.9}, {300, kYMax - 1.25, 0, -1.8}, 1.8, true},
      {"past the ceiling", 1, {300, kYMin + 1, 0, -2.1}, {300, kYMin + 1.25, 0, 1.8}, 1.8, true},
      {"beyond a limit at rest: put on the limit", 2, {630, 200, 0, -0.1}, {kXMax, 200, 0, 0}, 0, true},
      {"beyond a limit moving back in: the sign is not looked at, and the push-back would stay out",
       1,
       {640, 200, -2, -0.1},
       {kXMax, 200, 1.8, 0},
       1.8,
       true},
      {"an advance past the right limit of more than eight times the way back to the left one",
       0.001,
       {30, 200, 1, -0.1},
       {kXMax, 200, -0.9, 0},
       0.9,
       true},
      {"the same past the left limit", 0.001, {kXMax - 10, 200, -1, -0.1}, {kXMin, 200, 0.9, 0}, 0.9, true},
      {"the same through the floor", 0.001, {300, kYMin + 10, 0, 0.9}, {300, kYMax, 0, -0.9}, 0.9, true},
      {"the same through the ceiling", 0.001, {300, kYMax - 10, 0, -1.1}, {300, kYMin, 0, 0.9}, 0.9, true},
      {"across a corner: both axes in one step",
       1,
       {kXMax - 1, kYMax - 1, 2, 1.9},
       {kXMax - 1.25, kYMax - 1.25, -1.8, -1.8},
       2.545584412271571,
       true},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(NameOf(mover) + ": " + c.what);
    ResetWorldState();
    // A step does not silence the speaker, so the tone of the previous case's bounce would still
    // be sounding here.
    NoSound();
    world.precision = c.precision;
    Place(mover, c.before);
    // Values unlike those of any case, so a write to the wrong body shows. Its speed stays at the
    // 0 of the reset; had it been worked out too, 3 and 4 would give 5.
    const BodyState other{111, 222, 3, 4};
    const Mover other_mover = mover == Mover::kPlayer ? Mover::kOrb : Mover::kPlayer;
    Place(other_mover, other);

    Step(mover);

    const BodyState after = StateOf(mover);
    EXPECT_NEAR(after.x, c.after.x, kTolerance);
    EXPECT_NEAR(after.y, c.after.y, kTolerance);
    EXPECT_NEAR(after.vx, c.after.vx, kTolerance);
    EXPECT_NEAR(after.vy, c.after.vy, kTolerance);
    EXPECT_NEAR(SpeedOf(mover), c.speed, kTolerance);
    EXPECT_EQ(machine.pc.speaker_hz, c.bounces ? ToneOf(mover) : 0);
    const BodyState untouched = StateOf(other_mover);
    EXPECT_EQ(untouched.x, other.x);
    EXPECT_EQ(untouched.y, other.y);
    EXPECT_EQ(untouched.vx, other.vx);
    EXPECT_EQ(untouched.vy, other.vy);
    EXPECT_EQ(SpeedOf(other_mover), 0.0);
  }
}

// Put on the limit with its tone, a body beyond one stays there quietly.
TEST_P(MotionTest, ABodyStandingBeyondASideLimitIsPutOnItOnce) {
  const Mover mover = GetParam();
  world.precision = 2;
  Place(mover, {630, 200, 0, -0.1});
  Step(mover);
  EXPECT_EQ(machine.pc.speaker_hz, ToneOf(mover));
  EXPECT_EQ(StateOf(mover).x, kXMax);
  NoSound();
  Place(mover, {kXMax, 200, 0, -0.1});
  Step(mover);
  EXPECT_EQ(machine.pc.speaker_hz, 0);
  EXPECT_EQ(StateOf(mover).x, kXMax);
}

// Whatever the speed and the precision, a body that starts a frame within the limits ends it
// within them.
TEST_P(MotionTest, NoSpeedOrPrecisionTakesABodyOutOfTheArena) {
  const Mover mover = GetParam();
  // A fixed seed makes every run the same. The multiplication wraps at 32 bits, and the upper 24
  // bits divided by 2^24 give a number from 0 up to, but not including, 1.
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
  };
  Place(mover, {300, 200, 0, 0});
  for (int frame = 0; frame < 20000; ++frame) {
    // Even frames take a precision near 0.001 to 0.011, where a speed of 1000 can advance a body
    // by up to a million pixels; odd frames take an ordinary one of 0.5 to 4.5.
    world.precision = frame % 2 == 0 ? 0.001 + next() * 0.01 : 0.5 + next() * 4;
    BodyState body = StateOf(mover);
    // A new push of up to 1000 either way on each axis. Between pushes the body keeps the state
    // its own steps leave, with bounces wearing the speed down.
    if (frame % 50 == 0) {
      body.vx = (next() - 0.5) * 2000;
      body.vy = (next() - 0.5) * 2000;
      Place(mover, body);
    }
    Step(mover);
    const BodyState after = StateOf(mover);
    ASSERT_GE(after.x, kXMin) << "frame " << frame;
    ASSERT_LE(after.x, kXMax) << "frame " << frame;
    ASSERT_GE(after.y, kYMin) << "frame " << frame;
    ASSERT_LE(after.y, kYMax) << "frame " << frame;
    NoSound();
  }
}

TEST_P(MotionTest, ABodyOnTheFloorNeverSettles) {
  const Mover mover = GetParam();
  world.precision = 2;
  // Placed only once, so each step goes on from the last. The first gives vy 0.1 and an advance of
  // 0.05 through the floor, then a bounce to vy -0.09 and y 458.99375. The next gain brings vy to
  // 0.01, and the one after sends the body through the floor again.
  Place(mover, {300, kYMax, 0, 0});
  int bounces = 0;
  for (int frame = 0; frame < 40; ++frame) {
    Step(mover);
    if (machine.pc.speaker_hz == ToneOf(mover)) ++bounces;
    NoSound();
    EXPECT_LE(StateOf(mover).y, kYMax) << "frame " << frame;
    EXPECT_GT(StateOf(mover).y, kYMax - 1) << "frame " << frame;
  }
  EXPECT_GE(bounces, 15);
}

// A bounce leaves a tone that is already sounding replaced, and no step silences one.
TEST_P(MotionTest, TheStepNeverSilencesTheSpeaker) {
  const Mover mover = GetParam();
  world.precision = 2;
  Sound(440);
  Place(mover, {300, 200, 0, 0});
  Step(mover);
  EXPECT_EQ(machine.pc.speaker_hz, 440);
}

// Runs each MotionTest once per body, with the body's name as the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(BothBodies, MotionTest, ::testing::Values(Mover::kPlayer, Mover::kOrb),
                         [](const auto& param_info) { return NameOf(param_info.param); });

// The limits follow the mode: 320 x 200 in four colours keeps the centre within 8 ... 311.
TEST(MotionLimits, FollowTheCurrentMode) {
  testing::TestMachine machine(Adapter::kCga4);
  ResetWorldState();
  world.precision = 1;
  // 310 + 2 = 312 is past 311, and going back 2.25 ends at 309.75.
  world.playerX = 310;
  world.playerY = 100;
  world.playerVX = 2;
  world.playerVY = -0.1;
  MovePlayer();
  EXPECT_NEAR(world.playerX, 309.75, kTolerance);
  EXPECT_NEAR(world.playerVX, -1.8, kTolerance);
  EXPECT_EQ(machine.pc.speaker_hz, kPlayerTone_hz);

  world.orbX = 9;
  world.orbY = 100;
  world.orbVX = -1;
  world.orbVY = -0.1;
  MoveOrb();
  EXPECT_EQ(world.orbX, 8);  // exactly on the left limit: no bounce
  // Still the player's tone from the step above: a bounce of the orb would have replaced it with
  // 880 Hz.
  EXPECT_EQ(machine.pc.speaker_hz, kPlayerTone_hz);
}

}  // namespace
}  // namespace zoomling
