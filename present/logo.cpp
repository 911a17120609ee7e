#include "present/logo.h"

#include <cmath>
#include <cstdint>

#include "present/logo_drawing.h"
#include "render/arena.h"
#include "shell/platform/graphics.h"
#include "shell/state/round.h"

namespace zoomling {
namespace {

constexpr int kUnitDivisor = 50;
constexpr double kPetalAngle_rad = 2.094395133332;  // 120 degrees, from pi as 3.1415927
constexpr int kLogoColors = 6;                      // colour numbers 0 to 5, shown by the registers of the same number

constexpr int kOutlineColor = 1;
constexpr int kLogoRingColor = 2;
constexpr int kPetalColor = 3;
constexpr int kInnerRingColor = 4;
constexpr int kOuterRingColor = 5;
constexpr int kTextCopies = 4;
constexpr int kTextSize = 4;
constexpr char kMakerText[] = "uasar games";

// The working point: the centre or fill point computed for the next call.
struct LogoPoint {
  std::int16_t x = 0;
  std::int16_t y = 0;
};

std::int16_t Scaled(std::int16_t unit, double factor) { return static_cast<std::int16_t>(Round(unit * factor)); }

void DrawRings(const LogoUnits& units, LogoPoint& point) {
  point = {static_cast<std::int16_t>(7 * units.ux), static_cast<std::int16_t>(8 * units.uy)};
  const int ring_color = ColorToBeSeen(kLogoRingColor);
  SetColor(ring_color);
  LogoEllipse(units, point.x, point.y, 4.5);
  LogoEllipse(units, point.x, point.y, 5.0);
  LogoEllipse(units, point.x, point.y, 5.5);
  SetFillStyle(kSolidFill, kInnerRingColor);
  FloodFill(7 * units.ux, Scaled(units.uy, 12.6), ring_color);
  SetFillStyle(kSolidFill, kOuterRingColor);
  FloodFill(7 * units.ux, Scaled(units.uy, 13.1), ring_color);
}

// Five arcs of radius 5u, each through the emblem's centre, outline four petals pointing up,
// down, down-left and down-right.
void DrawRosette(const LogoUnits& units, LogoPoint& point) {
  const std::int16_t centre_x = static_cast<std::int16_t>(7 * units.ux);
  const std::int16_t centre_y = static_cast<std::int16_t>(8 * units.uy);
  const std::int16_t reach_x = Scaled(units.ux, 5 * std::sin(kPetalAngle_rad));
  const std::int16_t reach_y = Scaled(units.uy, 5 * std::cos(kPetalAngle_rad));
  SetColor(kOutlineColor);
  point = {centre_x, static_cast<std::int16_t>(13 * units.uy)};
  LogoArc(units, point.x, point.y, 30, 150, 5.0);
  point = {static_cast<std::int16_t>(centre_x + reach_x), static_cast<std::int16_t>(centre_y + reach_y)};
  LogoArc(units, point.x, point.y, 150, -90, 5.0);
  point.y = static_cast<std::int16_t>(centre_y - reach_y);
  LogoArc(units, point.x, point.y, 150, -150, 5.0);
  point.x = static_cast<std::int16_t>(centre_x - reach_x);
  LogoArc(units, point.x, point.y, -30, 30, 5.0);
  point.y = static_cast<std::int16_t>(centre_y + reach_y);
  LogoArc(units, point.x, point.y, -90, 30, 5.0);

  const std::int16_t fill_x = Scaled(units.ux, 2 * std::sin(kPetalAngle_rad));
  const std::int16_t fill_y = static_cast<std::int16_t>(centre_y - Scaled(units.uy, 2 * std::cos(kPetalAngle_rad)));
  SetFillStyle(kSolidFill, kPetalColor);
  point = {centre_x, static_cast<std::int16_t>(5 * units.uy)};
  FloodFill(point.x, point.y, kOutlineColor);
  point = {static_cast<std::int16_t>(centre_x - fill_x), fill_y};
  FloodFill(point.x, point.y, kOutlineColor);
  point.x = static_cast<std::int16_t>(centre_x + fill_x);
  FloodFill(point.x, point.y, kOutlineColor);
  point.x = centre_x;
  FloodFill(point.x, point.y, kOutlineColor);
}

// Four copies stepping one pixel up and left make a stepped stack, the top copy in the petal colour.
void DrawMakerText(const LogoUnits& units, LogoPoint& point) {
  point = {static_cast<std::int16_t>(12 * units.ux), Scaled(units.uy, 10.5)};
  SetTextStyle(kSansSerifFont, kHorizDir, kTextSize);
  for (int copy = 0; copy < kTextCopies; ++copy) {
    SetColor(copy);
    OutTextXY(point.x - copy, point.y - copy, kMakerText);
  }
}

void SetGrey(int color_register, int intensity) { SetRGBPalette(color_register, intensity, intensity, intensity); }

// The palette steps are paced by the display: one step per vertical retrace, loaded while the
// beam is off, so a fade looks the same on every machine.
void FadeUpToWhite() {
  for (int intensity = 0; intensity <= kFullIntensity; ++intensity) {
    WaitRetrace();
    for (int color_register = 0; color_register < kLogoColors; ++color_register) {
      SetGrey(color_register, intensity);
    }
  }
}

// From white down to the greys 0, 21, 42, 63, the brown (32, 21, 0) and the gold (63, 42, 0).
void SettleColors() {
  for (int step = 0; step <= kFullIntensity; ++step) {
    WaitRetrace();
    for (int grey = 0; grey <= 3; ++grey) SetGrey(grey, kFullIntensity - ((3 - grey) * step) / 3);
    for (int ring = 1; ring <= 2; ++ring) {
      SetRGBPalette(ring + 3, kFullIntensity - ((2 - ring) * step) / 2, kFullIntensity - ((3 - ring) * step) / 3,
                    kFullIntensity - step);
    }
  }
}

}  // namespace

void LogoEllipse(const LogoUnits& units, std::int16_t x, std::int16_t y, double scale) {
  LogoArc(units, x, y, 0, 360, scale);
}

void LogoArc(const LogoUnits& units, std::int16_t x, std::int16_t y, int start_deg, int end_deg, double scale) {
  Ellipse(x, y, start_deg, end_deg, Round(units.ux * scale), Round(units.uy * scale));
}

void ShowLogo() {
  const auto unit = static_cast<std::int16_t>(GetMaxX() / kUnitDivisor);
  const LogoUnits units{.ux = unit, .uy = unit};
  LogoPoint point;
  for (int color_register = 0; color_register <= GetMaxColor(); ++color_register) SetGrey(color_register, 0);
  DrawRings(units, point);
  DrawRosette(units, point);
  DrawMakerText(units, point);
  FadeUpToWhite();
  SettleColors();
}

void FadeLogo() {
  constexpr int kFirstStep = 21;  // 21 * 3 = 63, the settled white
  for (int step = kFirstStep; step >= 0; --step) {
    WaitRetrace();
    for (int grey = 0; grey <= 3; ++grey) SetGrey(grey, step * grey);
    for (int ring = 1; ring <= 2; ++ring) {
      SetRGBPalette(ring + 3, (3 * step * ring) / 2, (3 * step * ring) / 3, 0);
    }
  }
}

}  // namespace zoomling
