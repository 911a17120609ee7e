#include "present/intro.h"

#include <cstdint>

#include "render/arena.h"
#include "render/figures.h"
#include "shell/platform/clock.h"
#include "shell/platform/graphics.h"
#include "shell/platform/keyboard.h"
#include "shell/platform/speaker.h"
#include "shell/state/world_state.h"
#include "sim/motion.h"
#include "sim/orb_steering.h"
#include "sim/player_controls.h"

namespace zoomling {
namespace {

constexpr int kChildColor = 1;
constexpr int kOrbColor = 2;
constexpr int kBackgroundColor = 0;
constexpr int kOpeningSize = 2;
constexpr int kCaptionSize = 1;

constexpr double kChildThrust = 0.1;
constexpr double kOrbThrust = 1.0;
constexpr double kOrbPatrolVX = 1.0;  // the orb's velocity while it waits unseen in scene 1
constexpr std::int32_t kPlayTime_ms = 25000;
constexpr std::int16_t kChaseDelay_ms = 50;
constexpr double kCaughtDistanceSquared = 144.0;  // centres closer than 12 pixels

constexpr char kOpeningCaption[] = "One day in Calmvale...";
constexpr char kPlayCaption1[] = "a little child, heeding his parents' advice,";
constexpr char kPlayCaption2[] = "was playing nicely in the street.";
constexpr char kTurnCaption[] = "But all of a sudden...";
constexpr char kAttackCaption[] = "an electromagnetically propelled orb attacked him!";
constexpr char kCrimesCaption[] = "The orb had already killed many children,";
constexpr char kRiotCaption[] = "and it ran riot until a master entered the scene:";
constexpr char kMasterCaption[] = "a meditative master of the martial art of mattress-making,";
constexpr char kHeroCaption[] = "the one and only...";

constexpr int kPlayCaption1Y = 37;
constexpr int kPlayCaption2Y = 53;
constexpr int kTurnCaptionY = 85;
constexpr int kAttackCaptionY = 101;
constexpr int kCrimesCaptionY = 117;
constexpr int kRiotCaptionY = 133;
constexpr int kMasterCaptionY = 53;
constexpr int kHeroCaptionY = 69;

void Caption(int y, const char* text) { OutTextXY(GetMaxColor() + 5, y, text); }

// The story's fades load their steps one after the other, with no pause: they last what the
// palette calls cost, a moment on a fast machine.
void FadeRegister(int color_register, int red_mask, int green_mask, int blue_mask) {
  for (int i = 0; i <= kFullIntensity; ++i) {
    SetRGBPalette(color_register, i * red_mask, i * green_mask, i * blue_mask);
  }
}

bool TellOpening() {
  constexpr std::uint16_t kOpeningPause_ms = 2500;
  SetGraphMode(world.graphMode);
  ResetScreen();
  DrawArena();
  world.demoMode = true;
  SetTextStyle(kSansSerifFont, kHorizDir, kOpeningSize);
  SetColor(GetMaxColor());
  OutTextXY(GetMaxColor() + 5, GetMaxColor() + 5, kOpeningCaption);
  Delay(kOpeningPause_ms);
  return !KeyPressed();
}

// The child starts between the upper left quarter point and the centre, the orb between the
// centre and the lower right quarter point.
void PlaceActors() {
  const std::int32_t width = GetMaxX();
  const std::int32_t height = GetMaxY();
  world.playerX = width / 4 + Random(width / 4);
  world.playerY = height / 4 + Random(height / 4);
  world.orbX = width / 2 + Random(width / 4);
  world.orbY = height / 2 + Random(height / 4);
  world.playerVX = 0.0;
  world.playerVY = 0.0;
  world.orbVX = kOrbPatrolVX;
  world.orbVY = 0.0;
  world.playerThrust = kChildThrust;
  world.orbThrust = kOrbThrust;
}

// About 25 seconds whatever the delay. Keys typed during a frame's pause steer the child; only a
// key arriving after the controls have read the keyboard ends the story.
bool TellPlay() {
  constexpr std::uint16_t kUnseenPause_ms = 2500;
  PlaceActors();
  SetRGBPalette(kChildColor, 0, 0, 0);
  SetColor(kChildColor);
  DrawPlayer();
  SetRGBPalette(kOrbColor, 0, 0, 0);
  SetColor(kOrbColor);
  DrawOrb();
  Delay(kUnseenPause_ms);
  FadeRegister(kChildColor, 1, 1, 0);  // black to yellow
  if (KeyPressed()) return false;

  SetTextStyle(kSansSerifFont, kHorizDir, kCaptionSize);
  SetColor(GetMaxColor());
  Caption(kPlayCaption1Y, kPlayCaption1);
  Caption(kPlayCaption2Y, kPlayCaption2);
  SetColor(kChildColor);

  // A delay of 0 plays as many frames as a delay of 1 ms would.
  const std::int32_t frames = kPlayTime_ms / (world.delayMs > 0 ? world.delayMs : 1);
  for (std::int32_t frame = 1; frame <= frames; ++frame) {
    Delay(static_cast<std::uint16_t>(world.delayMs));
    ErasePlayer();
    MovePlayer();
    HandleExtendedKey();
    SteerOrb();
    world.orbVX = kOrbPatrolVX;
    world.orbVY = 0.0;
    SetColor(kChildColor);
    DrawPlayer();
    NoSound();
    if (KeyPressed()) return false;
  }
  return true;
}

bool Caught() {
  const double dx = world.orbX - world.playerX;
  const double dy = world.orbY - world.playerY;
  return dx * dx + dy * dy < kCaughtDistanceSquared;
}

// The orb shows itself and hunts the child on the game's own physics until it reaches it.
bool TellAttack() {
  constexpr std::uint16_t kTurnPause_ms = 1000;
  constexpr std::uint16_t kAttackPause_ms = 2500;
  // Two-colour modes have no colour M - 2; their one colour serves.
  const int caption_color = GetMaxColor() - 2;
  SetColor(caption_color > 0 ? caption_color : GetMaxColor());
  Caption(kTurnCaptionY, kTurnCaption);
  Delay(kTurnPause_ms);
  FadeRegister(kOrbColor, 0, 1, 1);  // black to cyan
  Caption(kAttackCaptionY, kAttackCaption);
  Delay(kAttackPause_ms);

  world.delayMs = kChaseDelay_ms;
  do {
    Delay(static_cast<std::uint16_t>(world.delayMs));
    if (KeyPressed()) return false;
    NoSound();
    ErasePlayer();
    EraseOrb();
    HandleExtendedKey();
    SteerOrb();
    MovePlayer();
    world.lastKey = kNeutralKey;
    MoveOrb();
    SetColor(kChildColor);
    DrawPlayer();
    // Seen on every adapter; the scene-3 captions keep this colour too.
    SetColor(ColorToBeSeen(kOrbColor));
    DrawOrb();
  } while (!Caught() && !KeyPressed());
  return true;
}

// A low buzz of the products 1 to 100 Hz; the captions take the orb's colour, left by the chase.
bool TellVictory() {
  constexpr int kBuzzSteps = 10;
  constexpr std::uint16_t kCrimesPause_ms = 5000;
  constexpr std::uint16_t kRiotPause_ms = 10000;
  for (int i = 1; i <= kBuzzSteps; ++i) {
    for (int j = 1; j <= kBuzzSteps; ++j) {
      if (KeyPressed()) return false;
      Sound(static_cast<std::uint16_t>(i * j));
      Delay(static_cast<std::uint16_t>(i));
      NoSound();
      Delay(static_cast<std::uint16_t>(j));
    }
  }
  Caption(kCrimesCaptionY, kCrimesCaption);
  Delay(kCrimesPause_ms);
  Caption(kRiotCaptionY, kRiotCaption);
  Delay(kRiotPause_ms);
  return !KeyPressed();
}

// Black captions on a background fading to white, then inverted: white on black.
bool TellMaster() {
  constexpr std::uint16_t kMasterPause_ms = 10000;
  ResetScreen();
  DrawArena();
  SetTextStyle(kSansSerifFont, kHorizDir, kCaptionSize);
  SetRGBPalette(kChildColor, 0, 0, 0);
  SetColor(kChildColor);
  Caption(kMasterCaptionY, kMasterCaption);
  Caption(kHeroCaptionY, kHeroCaption);
  FadeRegister(kBackgroundColor, 1, 1, 1);
  for (int i = 0; i <= kFullIntensity; ++i) {
    SetRGBPalette(kChildColor, i, i, i);
    SetRGBPalette(kBackgroundColor, kFullIntensity - i, kFullIntensity - i, kFullIntensity - i);
  }
  Delay(kMasterPause_ms);
  return !KeyPressed();
}

}  // namespace

bool PlayIntro() { return TellOpening() && TellPlay() && TellAttack() && TellVictory() && TellMaster(); }

}  // namespace zoomling
