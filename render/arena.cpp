#include "render/arena.h"

#include <cmath>

#include "shell/platform/graphics.h"
#include "shell/state/round.h"
#include "shell/state/world_state.h"

namespace zoomling {
namespace {

// Easy mode ramps from blue to red, pro mode from blue to green; blue falls alike in both.
void LoadRamp() {
  const int max_color = GetMaxColor();
  for (int i = 1; i <= max_color; ++i) {
    const int rising = (kFullIntensity * i) / max_color;
    const int blue = (kFullIntensity * (max_color - i + 1)) / max_color;
    if (world.proMode) {
      SetRGBPalette(i, 0, rising, blue);
    } else {
      SetRGBPalette(i, rising, 0, blue);
    }
  }
}

// Entries 1 .. M - 2 show the ramp's registers; entry M - 1 shows hardware colour 0, so the
// reserved colour looks like the background; entry M keeps the mode's default.
void PointPaletteEntries() {
  const int max_color = GetMaxColor();
  for (int i = 1; i <= max_color; ++i) {
    const int entry = i % max_color;
    if (entry > 0) {
      SetColor(entry);
      SetPalette(entry, i % (max_color - 1));
    }
  }
  SetRGBPalette(max_color - 1, kFullIntensity, 0, 0);
}

// Ring i, i pixels in from the screen's edge, in colour i.
void DrawFrame() {
  const int max_color = GetMaxColor();
  const int right = GetMaxX();
  const int bottom = GetMaxY();
  for (int i = 0; i <= max_color; ++i) {
    SetColor(i);
    Line(0, i, right, i);
    Line(i, 0, i, bottom);
    Line(0, bottom - i, right, bottom - i);
    Line(right - i, 0, right - i, bottom);
  }
}

// Each gauge is two one-pixel edges whose colour deepens as the square root of the row, around a
// black channel; a speed's marker sits that many rows below the top.
void DrawGauges() {
  const int max_color = GetMaxColor();
  const int right = GetMaxX();
  const int last_row = (max_color - 1) * (max_color - 1);
  const int top = max_color / 2;
  const int left_outer = max_color / 4;
  const int left_inner = (3 * max_color) / 4;
  const int right_outer = right - max_color / 4;
  const int right_inner = right - (3 * max_color) / 4;
  const int reserved_color = max_color - 1;

  for (int i = 0; i <= last_row; ++i) {
    int color = Round(std::sqrt(static_cast<double>(i)));
    if (color == reserved_color) color = max_color;
    SetColor(color);
    const int y = top + i;
    MoveTo(left_outer, y);
    LineTo(left_inner, y);
    MoveTo(right_outer, y);
    LineTo(right_inner, y);
  }

  SetColor(0);
  SetFillStyle(kSolidFill, 0);
  Bar(left_outer + 1, top, left_inner - 1, top + last_row);
  Bar(right_outer - 1, top, right_inner + 1, top + last_row);
}

}  // namespace

void ResetScreen() {
  SetGraphMode(world.graphMode);
  LoadRamp();
  DrawArena();
  PointPaletteEntries();
}

void DrawArena() {
  DrawFrame();
  DrawGauges();
}

int ColorToBeSeen(int color) {
  constexpr int kTwoColorMax = 1;
  if (GetMaxColor() == kTwoColorMax && color % 2 == 0) return 1;
  return color;
}

}  // namespace zoomling
