#include "present/logo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "present/logo_drawing.h"
#include "shell/platform/graphics.h"
#include "shell/platform/time_units.h"
#include "shell/state/world_state.h"
#include "tests/support/test_machine.h"

namespace zoomling {
namespace {

// The VGA shows its 640 x 480 at 60 Hz.
constexpr std::uint64_t kRetracePeriod_us = kMicrosecondsPerSecond / 60;

// The colour a pixel shows: its colour number through the palette map to a colour register.
Rgb6 ShownColour(const Pc& pc, int x, int y) {
  const auto color = static_cast<std::size_t>(GetPixel(x, y));
  return pc.video.color_registers[pc.video.palette_map[color]];
}

constexpr Rgb6 kBlack{0, 0, 0};
constexpr Rgb6 kWhite{63, 63, 63};
constexpr Rgb6 kBrown{32, 21, 0};
constexpr Rgb6 kGold{63, 42, 0};

struct LogoPoint {
  int x = 0;
  int y = 0;
};

struct GeometryCase {
  Adapter adapter;
  LogoPoint petals[4];  // upper, down-left, down-right, lower
  LogoPoint no_petal;   // inside the rosette circle, towards 30 degrees
};

class LogoGeometryTest : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(LogoGeometryTest, RingsAndPetalsFillWithoutLeaking) {
  testing::TestMachine machine(GetParam().adapter);
  ResetWorldState();
  ShowLogo();
  for (const LogoPoint& petal : GetParam().petals)
    EXPECT_EQ(GetPixel(petal.x, petal.y), 3) << petal.x << "," << petal.y;
  EXPECT_EQ(GetPixel(GetParam().no_petal.x, GetParam().no_petal.y), 0);
  EXPECT_EQ(GetPixel(GetMaxX() - 1, GetMaxY() - 1), 0) << "a fill leaked out";
  EXPECT_GT(machine.CountPixels(0), machine.CountPixels(3)) << "a fill leaked out";
}

// u = 12 at 640 pixels across: centre (84, 96), rings of radii 54, 60, 66; u = 6 at 320: (42, 48).
INSTANTIATE_TEST_SUITE_P(
    Modes, LogoGeometryTest,
    ::testing::Values(GeometryCase{Adapter::kVga, {{84, 60}, {63, 108}, {105, 108}, {84, 108}}, {110, 81}},
                      GeometryCase{Adapter::kCga4, {{42, 30}, {32, 54}, {52, 54}, {42, 54}}, {55, 40}}));

// The ring fills start at (84, 151) and (84, 157), below the lower petal's tip, which later covers
// the first of them; on the left the rings show: inner 54 to 60 pixels out, outer 60 to 66.
TEST(ShowLogoTest, SettlesIntoWhitePetalsBrownAndGoldRingsOnBlack) {
  testing::TestMachine machine;
  ResetWorldState();
  ShowLogo();
  EXPECT_EQ(GetPixel(84, 157), 5);
  EXPECT_EQ(GetPixel(84 - 57, 96), 4);
  EXPECT_EQ(GetPixel(84 - 63, 96), 5);
  EXPECT_EQ(GetPixel(84, 96 + 57), 3) << "the lower petal's tip reaches into the inner ring";
  EXPECT_EQ(ShownColour(machine.pc, 84, 60), kWhite);
  EXPECT_EQ(ShownColour(machine.pc, 84 - 57, 96), kBrown);
  EXPECT_EQ(ShownColour(machine.pc, 84 - 63, 96), kGold);
  EXPECT_EQ(ShownColour(machine.pc, 400, 400), kBlack);
  const Rgb6 expected_registers[] = {kBlack, {21, 21, 21}, {42, 42, 42}, kWhite, kBrown, kGold};
  for (std::size_t color_register = 0; color_register < 6; ++color_register) {
    EXPECT_EQ(machine.pc.video.color_registers[color_register], expected_registers[color_register]) << color_register;
  }
}

// The text's top copy starts at (141, 123), right of the emblem (whose rings end at x = 150);
// the copies below it peek out one and two pixels down and right.
TEST(ShowLogoTest, MakerTextStandsRightOfTheEmblemInSteppedCopies) {
  testing::TestMachine machine;
  ResetWorldState();
  ShowLogo();
  int pixels_by_color[4] = {};
  for (int y = 0; y < GetMaxY(); ++y) {
    for (int x = 151; x < GetMaxX(); ++x) {
      const int color = GetPixel(x, y);
      if (color > 0 && color < 4) ++pixels_by_color[color];
      if (color != 0) {
        EXPECT_GE(y, 123) << x << "," << y;
      }
    }
  }
  EXPECT_GT(pixels_by_color[3], 200);
  EXPECT_GT(pixels_by_color[2], 20);
  EXPECT_GT(pixels_by_color[1], 20);
}

// Drawn while every colour is still black, the logo's flood fills follow one another; on the 286
// a look at the frame buffer every few milliseconds finds the rings filled and the petals not yet.
TEST(ShowLogoTest, OnThe286TheFloodFillsAreSeenOneAfterAnother) {
  testing::TestMachine machine(Adapter::kVga, true, Machine::k286);
  ResetWorldState();
  constexpr int kInnerRingColor = 4;
  constexpr int kPetalColor = 3;
  int half_done_looks = 0;
  machine.LookEvery(5000, [&](const Pc& pc) {
    const auto count = [&](int color) { return std::count(pc.video.pixels.begin(), pc.video.pixels.end(), color); };
    if (count(kInnerRingColor) > 0 && count(kPetalColor) == 0) ++half_done_looks;
  });
  ShowLogo();
  machine.StopLooking();
  EXPECT_GT(half_done_looks, 0);
  EXPECT_GT(machine.CountPixels(kPetalColor), 0);
}

// Each palette step waits for a retrace: 64 steps up to white and 64 to settle, 22 to fade out.
// On the fastest machine the drawing adds little to the retraces.
TEST(ShowLogoTest, FadesArePacedByTheRetrace) {
  testing::TestMachine machine(Adapter::kVga, true, Machine::kPentium);
  ResetWorldState();
  const std::uint64_t start_us = machine.pc.now_us;
  ShowLogo();
  EXPECT_GE(machine.pc.now_us - start_us, 127 * kRetracePeriod_us);
  EXPECT_LE(machine.pc.now_us - start_us, 130 * kRetracePeriod_us);

  const std::uint64_t fade_start_us = machine.pc.now_us;
  FadeLogo();
  EXPECT_GE(machine.pc.now_us - fade_start_us, 21 * kRetracePeriod_us);
  EXPECT_LE(machine.pc.now_us - fade_start_us, 24 * kRetracePeriod_us);
}

TEST(FadeLogoTest, EndsWithTheSixRegistersBlack) {
  testing::TestMachine machine;
  ResetWorldState();
  ShowLogo();
  FadeLogo();
  for (std::size_t color_register = 0; color_register < 6; ++color_register) {
    EXPECT_EQ(machine.pc.video.color_registers[color_register], kBlack) << color_register;
  }
  EXPECT_EQ(GetPixel(84, 60), 3) << "the drawing stays; only the colours go";
}

struct EllipseCase {
  std::int16_t unit;
  double scale;
  int radius;
};

class LogoEllipseTest : public ::testing::TestWithParam<EllipseCase> {};

// Halves round away from zero: 4.5 x 7 = 31.5 gives 32 and 4.5 x 5 = 22.5 gives 23.
TEST_P(LogoEllipseTest, RadiiAreTheRoundedScaledUnits) {
  testing::TestMachine machine;
  const LogoUnits units{.ux = GetParam().unit, .uy = GetParam().unit};
  SetColor(2);
  LogoEllipse(units, 200, 200, GetParam().scale);
  const int radius = GetParam().radius;
  EXPECT_EQ(GetPixel(200 + radius, 200), 2);
  EXPECT_EQ(GetPixel(200 - radius, 200), 2);
  EXPECT_EQ(GetPixel(200, 200 + radius), 2);
  EXPECT_EQ(GetPixel(200 + radius + 1, 200), 0);
  EXPECT_EQ(GetPixel(200 + radius - 1, 200), 0);
}

INSTANTIATE_TEST_SUITE_P(Halves, LogoEllipseTest,
                         ::testing::Values(EllipseCase{12, 4.5, 54}, EllipseCase{7, 4.5, 32}, EllipseCase{5, 4.5, 23},
                                           EllipseCase{3, 5.5, 17}));

// From 150 degrees counter-clockwise to -90: through 180 and 270, not through 0 or 90.
TEST(LogoArcTest, RunsCounterClockwiseAcrossZero) {
  testing::TestMachine machine;
  const LogoUnits units{.ux = 12, .uy = 12};
  SetColor(1);
  LogoArc(units, 200, 200, 150, -90, 5.0);
  EXPECT_EQ(GetPixel(140, 200), 1);
  EXPECT_EQ(GetPixel(200, 260), 1);
  EXPECT_EQ(GetPixel(260, 200), 0);
  EXPECT_EQ(GetPixel(200, 140), 0);
}

}  // namespace
}  // namespace zoomling
