/*
 * Introduces a bout as one blocking sequence: both bodies are drawn, rings spread from them with a
 * rising tone and are wiped again, labels point at them, and beeps close the scene. The bodies'
 * places are read from the shared world record and not changed, so they must be set before the
 * call. Of that record only the last key is written.
 */
#include "sim/bout_announcement.h"

#include <cstdint>

#include "render/arena.h"
#include "render/figures.h"
#include "shell/platform/clock.h"
#include "shell/platform/graphics.h"
#include "shell/platform/keyboard.h"
#include "shell/platform/speaker.h"
#include "shell/state/round.h"
#include "shell/state/world_state.h"
#include "sim/rings.h"

namespace zoomling {
namespace {

constexpr int kRingTonePerRadius_hz = 50;
constexpr std::uint16_t kRingStep_ms = 10;
constexpr std::uint16_t kAfterRings_ms = 1000;
constexpr int kLabelMagnification = 2;
constexpr int kBeepCount = 5;
constexpr std::uint16_t kBeep_hz = 220;
constexpr std::uint16_t kBeep_ms = 250;
constexpr std::uint16_t kBeepGap_ms = 250;

struct Point {
  int x = 0;
  int y = 0;
};

// Rings, wipe and pointer lines all take their centres from here, so they agree to the pixel.
Point PlayerCentre() { return {Round(world.playerX), Round(world.playerY)}; }
Point OrbCentre() { return {Round(world.orbX), Round(world.orbY)}; }

void SoundRingStep(int radius) {
  // Radius 10 sounds at 500 Hz. The tone is left on, so the last ring's holds through the pause
  // after the rings.
  Sound(static_cast<std::uint16_t>(kRingTonePerRadius_hz * radius));
  Delay(kRingStep_ms);
}

void SendRingsOut() {
  const int max_color = GetMaxColor();
  const Point player = PlayerCentre();
  const Point orb = OrbCentre();
  for (int radius = kFirstRingRadius; radius <= kLastRingRadius; ++radius) {
    SetColor(RisingRingColor(radius, max_color));
    Circle(player.x, player.y, radius);
    SetColor(FallingRingColor(radius, max_color));
    Circle(orb.x, orb.y, radius);
    SoundRingStep(radius);
  }
}

void WipeRings() {
  const Point player = PlayerCentre();
  const Point orb = OrbCentre();
  // Redrawing in colour 0 erases the rings only while centres and radii match those sent out.
  SetColor(0);
  for (int radius = kFirstRingRadius; radius <= kLastRingRadius; ++radius) {
    Circle(player.x, player.y, radius);
    Circle(orb.x, orb.y, radius);
    SoundRingStep(radius);
  }
}

// Both ranges use the screen height, so on a wide screen the labels keep to the start square's columns.
Point RandomLabelPosition() {
  // With a largest y of 479 the spread is 239 and y starts from 119.
  const int spread = GetMaxY() / 2;
  const int x = GetMaxX() / 4 + Random(spread);
  const int y = GetMaxY() / 4 + Random(spread);
  return {x, y};
}

void WriteLabels(Point you, Point orb) {
  OutTextXY(you.x, you.y, "You");
  OutTextXY(orb.x, orb.y, "Orb");
}

// The labels are written again over their pointer lines' ends.
void LabelContestants() {
  SetColor(GetMaxColor());
  SetTextStyle(kDefaultFont, kHorizDir, kLabelMagnification);
  const Point you = RandomLabelPosition();
  const Point orb = RandomLabelPosition();
  WriteLabels(you, orb);
  const Point player_centre = PlayerCentre();
  const Point orb_centre = OrbCentre();
  Line(you.x, you.y, player_centre.x, player_centre.y);
  Line(orb.x, orb.y, orb_centre.x, orb_centre.y);
  WriteLabels(you, orb);
}

// The first call also ends the tone left sounding by the wipe.
void Beep() {
  Sound(kBeep_hz);
  Delay(kBeep_ms);
  NoSound();
  Delay(kBeepGap_ms);
}

}  // namespace

// Keys waiting from the point before are dropped; keys pressed from here on stay for the bout.
void AnnounceBout() {
  while (KeyPressed()) world.lastKey = ReadKey();
  // Without this the last dropped key would stay in the record.
  world.lastKey = kNeutralKey;
  ResetScreen();
  const int max_color = GetMaxColor();
  SetColor(max_color);
  DrawPlayer();
  SetColor(ColorToBeSeen(max_color / 2));
  DrawOrb();
  SendRingsOut();
  Delay(kAfterRings_ms);
  WipeRings();
  LabelContestants();
  for (int beep = 0; beep < kBeepCount; ++beep) Beep();
  ResetScreen();
}

}  // namespace zoomling
