#include "sim/verdict_screen.h"

#include <algorithm>
#include <cmath>

#include "render/arena.h"
#include "shell/platform/graphics.h"
#include "shell/platform/keyboard.h"
#include "shell/state/round.h"

namespace zoomling {
namespace {

constexpr int kTitleMagnification = 4;

int LimitIntensity(int intensity) { return std::clamp(intensity, 0, kFullIntensity); }

void LoadPrevailerPalette(char verdict_letter) {
  const int max_color = GetMaxColor();
  switch (verdict_letter) {
    case 'O':  // grey from dark to white
      for (int i = 1; i <= max_color; ++i) {
        const int grey = LimitIntensity((kFullIntensity * i) / max_color);
        SetRGBPalette(i, grey, grey, grey);
      }
      break;
    case 'Y':  // red rising over the lower half, whitening over the upper; the middle stays pure red
      for (int i = 1; i <= max_color / 2; ++i) {
        SetRGBPalette(i, LimitIntensity((2 * kFullIntensity * i) / max_color), 0, 0);
      }
      for (int i = max_color / 2; i <= max_color; ++i) {
        const int white = LimitIntensity(((2 * i - max_color) * kFullIntensity) / max_color);
        SetRGBPalette(i, kFullIntensity, white, white);
      }
      break;
    case 'T':  // red turning into blue
      for (int i = 1; i <= max_color; ++i) {
        SetRGBPalette(i, LimitIntensity(((max_color - i) * kFullIntensity) / max_color), 0,
                      LimitIntensity((kFullIntensity * i) / max_color));
      }
      break;
    default:
      break;
  }
}

// Discs shrinking towards the upper right, each touching the same point, shade a sphere lit
// from there. Both radii are R: on non-square pixels the discs are ellipses.
void DrawSphere() {
  const int max_color = GetMaxColor();
  const int touch_x = (2 * GetMaxX()) / 3;
  const int touch_y = GetMaxY() / 4;
  for (int i = 1; i <= max_color; ++i) {
    const int radius = (GetMaxY() - 3 * max_color) / (2 * i);
    SetFillStyle(kSolidFill, i);
    SetColor(i);
    const int offset = Round(std::sqrt(0.5) * radius);
    FillEllipse(touch_x - offset, touch_y + offset, radius, radius);
  }
}

// The verdict ramp's middle colour, where it can be seen: with four colours it is the largest
// disc's own, under most of the text, so the text takes the top colour there.
int PrevailerTextColor() {
  constexpr int kLargestDiscColor = 1;
  const int middle = GetMaxColor() / 2;
  return middle == kLargestDiscColor ? GetMaxColor() : ColorToBeSeen(middle);
}

void WritePrevailer(char verdict_letter) {
  const int x = GetMaxX() / 4;
  const int max_y = GetMaxY();
  SetTextStyle(kGothicFont, kHorizDir, kTitleMagnification);
  SetColor(PrevailerTextColor());
  OutTextXY(x, max_y / 3, "The Prevailer:");
  switch (verdict_letter) {
    case 'O':
      OutTextXY(x, max_y / 2, "The Orb");
      break;
    case 'Y':
      OutTextXY(x, max_y / 2, "Zoomling!");
      break;
    case 'T':
      OutTextXY(x, max_y / 2, "Quasar!  <-- Best ending");
      OutTextXY(x, (2 * max_y) / 3, "(As well as the least pugnacious!)");
      OutTextXY(x, (3 * max_y) / 4, "[And the hardest without using F5]");
      break;
    default:
      break;
  }
}

}  // namespace

// Only draws: the caller holds the screen. Keys pressed from here on stay waiting.
void ShowPrevailer(char verdictLetter) {
  ResetScreen();
  while (KeyPressed()) ReadKey();
  LoadPrevailerPalette(verdictLetter);
  DrawSphere();
  WritePrevailer(verdictLetter);
}

}  // namespace zoomling
