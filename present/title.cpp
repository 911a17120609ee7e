#include "present/title.h"

#include <cstdint>
#include <initializer_list>

#include "present/help.h"
#include "present/intro.h"
#include "render/arena.h"
#include "shell/platform/clock.h"
#include "shell/platform/graphics.h"
#include "shell/platform/keyboard.h"
#include "shell/platform/speaker.h"
#include "shell/state/world_state.h"

namespace zoomling {
namespace {

constexpr int kDiscColor = 1;
constexpr int kTitleColor = 2;
constexpr int kRingColor = 3;
constexpr int kShadowColor = 4;
constexpr int kTitleSize = 8;
constexpr int kPresentsSize = 2;
constexpr int kShadowTitleOffset = 4;
constexpr int kShadowHintOffset = 2;
constexpr std::uint16_t kSweepTop_hz = 126;
constexpr std::uint8_t kHelpKey = '?';

constexpr char kPresentsText[] = "Quasar Games presents...";
constexpr char kTitleText[] = "Zoomling";
constexpr char kHintText[] = "Press ? for help and documentation";
constexpr char kExtrusionText[] = "Zoomling!!!";
constexpr char kTopFaceText[] = "Zoomling!!!!";
constexpr char kVersionText[] = "1.9b";

// A sweep step lasts one vertical retrace. Its tone changes share the step, so each of them is
// heard in turn, as they were on a machine slow enough to play them one after another.
constexpr std::uint16_t kToneShareOfThree_ms = 4;
constexpr std::uint16_t kToneShareOfSix_ms = 2;

void PlayTones(std::initializer_list<int> tones_hz, std::uint16_t each_ms) {
  for (int tone_hz : tones_hz) {
    Sound(static_cast<std::uint16_t>(tone_hz));
    Delay(each_ms);
  }
}

void DrawEmblem() {
  const int max_color = GetMaxColor();
  const int centre_x = GetMaxX() / 2;
  const int centre_y = GetMaxY() / 2;
  const int half_height = GetMaxY() / 2;
  SetColor(kDiscColor);
  SetFillStyle(kSolidFill, kDiscColor);
  FillEllipse(centre_x, centre_y, half_height - 2 * max_color, half_height - 2 * max_color);
  SetColor(kRingColor);
  SetFillStyle(kSolidFill, kRingColor);
  PieSlice(centre_x, centre_y, 0, 90, half_height - 4 * max_color);
  SetColor(kDiscColor);
  SetFillStyle(kSolidFill, kDiscColor);
  FillEllipse(centre_x, centre_y, half_height - 8 * max_color, half_height - 8 * max_color);
}

// The name's text style: its own size, or on a narrow mode (320 pixels) the largest that keeps
// the widest copy, the top face, inside the arena's frame.
void SetTitleStyle() {
  const int max_color = GetMaxColor();
  const int room = (GetMaxX() - max_color - 1) - (GetMaxX() / 6 - max_color);
  int size = kTitleSize;
  SetTextStyle(kSansSerifFont, kHorizDir, size);
  while (size > 1 && TextWidth(kTopFaceText) > room) SetTextStyle(kSansSerifFont, kHorizDir, --size);
}

// The title and the help hint, each moved up and left of its first place by an offset.
void DrawTitleAndHint(int title_offset, int hint_offset) {
  const int max_color = GetMaxColor();
  SetTitleStyle();
  OutTextXY(GetMaxX() / 6 - title_offset, GetMaxY() / 3 - title_offset, kTitleText);
  SetTextStyle(kDefaultFont, kHorizDir, 1);
  OutTextXY(2 * max_color - hint_offset, GetMaxY() - 2 * max_color - 16 - hint_offset, kHintText);
}

// One sweep step per vertical retrace, from `first` to `last` either way; silence after it.
template <typename Step>
void Sweep(int first, int last, Step step) {
  const int direction = first <= last ? 1 : -1;
  for (int n = first; n != last + direction; n += direction) {
    step(n);
    WaitRetrace();
  }
  NoSound();
}

void FadeInEmblem() {
  Sweep(0, kFullIntensity, [](int i) {
    SetRGBPalette(kDiscColor, i, 0, 0);
    PlayTones({2 * i, 0, 0}, kToneShareOfSix_ms);
    SetRGBPalette(kRingColor, i, i, i);
    PlayTones({2 * i, 2 * i, 2 * i}, kToneShareOfSix_ms);
  });
}

// Black, red, white, cyan, blue.
void SweepTitle() {
  Sweep(0, kFullIntensity, [](int i) {
    SetRGBPalette(kTitleColor, i, 0, 0);
    PlayTones({2 * i, 0, 0}, kToneShareOfThree_ms);
  });
}

void SweepTitleToWhite() {
  Sweep(0, kFullIntensity, [](int i) {
    SetRGBPalette(kTitleColor, kFullIntensity, i, i);
    PlayTones({kSweepTop_hz, 2 * i, 2 * i}, kToneShareOfThree_ms);
  });
}

void SweepTitleToCyan() {
  constexpr int kCyanRed = 32;
  Sweep(kFullIntensity, kCyanRed, [](int n) {
    SetRGBPalette(kTitleColor, n, kFullIntensity, kFullIntensity);
    PlayTones({2 * n, kSweepTop_hz, kSweepTop_hz}, kToneShareOfThree_ms);
  });
}

void SweepTitleToBlue() {
  Sweep(kFullIntensity, 0, [](int n) {
    SetRGBPalette(kTitleColor, n / 2, n, kFullIntensity);
    PlayTones({n, 2 * n, kSweepTop_hz}, kToneShareOfThree_ms);
  });
}

// Blue, lavender (63, 42, 63), magenta.
void SweepShadowToLavender() {
  Sweep(0, kFullIntensity, [](int i) {
    SetRGBPalette(kShadowColor, i, (2 * i) / 3, kFullIntensity);
    PlayTones({2 * i, (4 * i) / 3, kSweepTop_hz}, kToneShareOfThree_ms);
  });
}

void SweepShadowToMagenta() {
  constexpr int kLavenderGreen = 42;
  Sweep(kLavenderGreen, 0, [](int n) {
    SetRGBPalette(kShadowColor, kFullIntensity, n, kFullIntensity);
    PlayTones({kSweepTop_hz, 2 * n, kSweepTop_hz}, kToneShareOfThree_ms);
  });
}

void PlayLongTone(std::uint16_t before_ms, std::uint16_t tone_ms) {
  constexpr std::uint16_t kTone_hz = 220;
  constexpr std::uint16_t kGap_ms = 25;
  Delay(before_ms);
  Sound(kTone_hz);
  Delay(tone_ms);
  NoSound();
  Delay(kGap_ms);
}

void PlayWarble() {
  constexpr int kSwings = 1000;
  constexpr std::uint16_t kLow_hz = 220;
  constexpr std::uint16_t kHigh_hz = 302;
  constexpr std::uint16_t kHalfSwing_ms = 1;
  for (int swing = 0; swing < kSwings; ++swing) {
    Sound(kLow_hz);
    Delay(kHalfSwing_ms);
    Sound(kHigh_hz);
    Delay(kHalfSwing_ms);
  }
  NoSound();
}

// M + 1 copies stepping up and left through every colour, then a flickering top face that ends black.
void DrawExtrusion() {
  const int max_color = GetMaxColor();
  const int left = GetMaxX() / 6;
  const int top = GetMaxY() / 3;
  SetTitleStyle();
  for (int i = 0; i <= max_color; ++i) {
    SetColor(i);
    OutTextXY(left - i, top - i, kExtrusionText);
  }
  for (int i = 0; i <= 3 * max_color; ++i) {
    SetColor(i % max_color);
    OutTextXY(left - max_color, top - max_color, kTopFaceText);
  }
  // In the name's size, which keeps the label clear of the name on a narrow mode too.
  SetColor(0);
  SetTextJustify(kCenterText, kCenterText);
  OutTextXY(GetMaxX() / 2, GetMaxY() / 2, kVersionText);
}

// Ten seconds in which '?' (or F5, whose scan code is the same) opens the help; other keys are
// only remembered.
void WaitOfferingHelp() {
  constexpr int kWaitSteps = 10000;
  constexpr std::uint16_t kStep_ms = 1;
  for (int step = 0; step < kWaitSteps; ++step) {
    Delay(kStep_ms);
    if (KeyPressed()) {
      world.lastKey = ReadKey();
      if (world.lastKey == kHelpKey) {
        ShowHelp();
        ResetScreen();
      }
    }
  }
}

// One pass of the title up to the story. False when it stopped at a check point with a key
// waiting; the key stays there for the caller, and the speaker is silent at every check point.
bool PlayTitlePass() {
  constexpr std::uint16_t kPresentsPause_ms = 2500;
  constexpr std::uint16_t kEmblemPause_ms = 2000;
  constexpr std::uint16_t kSilenceBeforeTone_ms = 1000;
  constexpr std::uint16_t kLongTone_ms = 1475;
  constexpr std::uint16_t kShortTone_ms = 750;
  ResetScreen();
  for (int color = kDiscColor; color <= kRingColor; ++color) SetRGBPalette(color, 0, 0, 0);
  DrawEmblem();
  SetColor(GetMaxColor());
  SetTextStyle(kSansSerifFont, kHorizDir, kPresentsSize);
  OutTextXY(GetMaxColor() + 5, GetMaxColor() + 5, kPresentsText);
  if (KeyPressed()) return false;
  Delay(kPresentsPause_ms);
  if (KeyPressed()) return false;
  FadeInEmblem();
  if (KeyPressed()) return false;
  Delay(kEmblemPause_ms);
  SetColor(ColorToBeSeen(kTitleColor));
  DrawTitleAndHint(0, 0);
  if (KeyPressed()) return false;
  SweepTitle();
  if (KeyPressed()) return false;
  SweepTitleToWhite();
  if (KeyPressed()) return false;
  SweepTitleToCyan();
  if (KeyPressed()) return false;
  SweepTitleToBlue();
  SetRGBPalette(kShadowColor, 0, 0, kFullIntensity);
  SetColor(kShadowColor);
  DrawTitleAndHint(kShadowTitleOffset, kShadowHintOffset);
  if (KeyPressed()) return false;
  SweepShadowToLavender();
  if (KeyPressed()) return false;
  SweepShadowToMagenta();
  if (KeyPressed()) return false;
  PlayLongTone(kSilenceBeforeTone_ms, kLongTone_ms);
  if (KeyPressed()) return false;
  PlayLongTone(0, kShortTone_ms);
  if (KeyPressed()) return false;
  PlayWarble();
  DrawExtrusion();
  if (KeyPressed()) return false;
  WaitOfferingHelp();
  return true;
}

// The tone starts once i div 2 exceeds the speaker's 18 Hz floor and climbs to 100 Hz.
void PlayClosingRise() {
  constexpr int kRiseSteps = 200;
  constexpr std::uint16_t kStep_ms = 5;
  for (int i = 0; i <= kRiseSteps; ++i) {
    Sound(static_cast<std::uint16_t>(i / 2));
    Delay(kStep_ms);
  }
  NoSound();
}

}  // namespace

// Title and story alternate, each pass afresh, until a key is waiting. The closing rise plays
// once, when the loop ends after a story began.
void ShowTitle() {
  if (!PlayTitlePass()) return;
  while (PlayIntro() && PlayTitlePass()) {
  }
  world.lastKey = kNeutralKey;
  PlayClosingRise();
}

}  // namespace zoomling
