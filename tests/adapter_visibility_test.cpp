// What the game means to be seen shows on every adapter: nothing of it is drawn in a colour that
// the adapter shows as black, and text does not vanish into the picture beneath it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "present/intro.h"
#include "present/logo.h"
#include "shell/platform/graphics.h"
#include "shell/platform/screen_image.h"
#include "shell/platform/time_units.h"
#include "shell/state/world_state.h"
#include "sim/bout_announcement.h"
#include "sim/verdict_screen.h"
#include "tests/support/test_machine.h"

namespace zoomling {
namespace {

struct AdapterCase {
  const char* name;
  Adapter adapter;
};

const AdapterCase kAdapters[] = {
    {"vga", Adapter::kVga},   {"ega", Adapter::kEga}, {"cga", Adapter::kCga},       {"cga4", Adapter::kCga4},
    {"herc", Adapter::kHerc}, {"att", Adapter::kAtt}, {"pc3270", Adapter::kPc3270},
};

// Pixels within a box that the screen shows in some colour other than black.
int ShownPixels(const Pc& pc, int left, int top, int right, int bottom) {
  const RgbImage image = ComposeScreen(pc, pc.now_us);
  int count = 0;
  for (int y = std::max(top, 0); y <= std::min(bottom, image.height - 1); ++y) {
    for (int x = std::max(left, 0); x <= std::min(right, image.width - 1); ++x) {
      const std::size_t at =
          (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 3;
      if (image.rgb[at] != 0 || image.rgb[at + 1] != 0 || image.rgb[at + 2] != 0) ++count;
    }
  }
  return count;
}

// Around a body's centre, within its figure's circle of radius 5 and clear of any ring beyond it.
int ShownAround(const Pc& pc, double x, double y) {
  const int cx = static_cast<int>(std::lround(x));
  const int cy = static_cast<int>(std::lround(y));
  return ShownPixels(pc, cx - 4, cy - 4, cx + 4, cy + 4);
}

class SeenOnEveryAdapter : public ::testing::TestWithParam<AdapterCase> {
 protected:
  void SetUp() override {
    ResetWorldState();
    world.graphMode = ModeOf(GetParam().adapter)->mode;
    world.diagonalFactor = std::sqrt(0.5);
    world.precision = 2.0;
    world.delayMs = 50;
    world.soundOn = true;
    world.lastKey = kNeutralKey;
  }

  testing::TestMachine machine{GetParam().adapter};
};

TEST_P(SeenOnEveryAdapter, TheLogosRings) {
  ShowLogo();
  const int unit = GetMaxX() / 50;
  const int centre_x = 7 * unit;
  const int centre_y = 8 * unit;
  // A stretch of each circle, where it runs across the right of the emblem.
  for (const double scale : {4.5, 5.0, 5.5}) {
    const int x = centre_x + static_cast<int>(std::lround(unit * scale));
    EXPECT_GT(ShownPixels(machine.pc, x, centre_y - 2, x, centre_y + 2), 0) << scale;
  }
}

TEST_P(SeenOnEveryAdapter, TheOrbOfTheBoutAnnouncement) {
  world.playerX = GetMaxX() / 4;
  world.playerY = GetMaxY() / 2;
  world.orbX = GetMaxX() * 3 / 4;
  world.orbY = GetMaxY() / 3;
  std::optional<int> orb_pixels;
  // The rings' first tone: both figures are drawn, the rings have barely begun.
  machine.host.on_speaker_change = [&](const Pc& pc) {
    if (!orb_pixels && pc.speaker_hz == 350) orb_pixels = ShownAround(pc, world.orbX, world.orbY);
  };
  AnnounceBout();
  ASSERT_TRUE(orb_pixels);
  EXPECT_GE(*orb_pixels, 8);
}

TEST_P(SeenOnEveryAdapter, TheOrbOfTheChaseAndTheCaptionsAfterIt) {
  machine.PressAt(2000 * kMicrosecondsPerSecond, "x");  // ends a chase that never catches the child
  std::optional<int> orb_pixels;
  std::uint64_t buzz_us = 0;
  // The buzz's first audible tone: the chase is over, its last picture on the screen.
  machine.host.on_speaker_change = [&](const Pc& pc) {
    if (orb_pixels || pc.speaker_hz != 20) return;
    orb_pixels = ShownAround(pc, world.orbX, world.orbY);
    buzz_us = pc.now_us;
  };
  PlayIntro();
  ASSERT_TRUE(orb_pixels) << "the chase never ended";
  EXPECT_GE(*orb_pixels, 8);

  // The same story again, stopped by a key while the two scene-3 captions stand, in the colour
  // the chase left.
  SetUp();
  testing::TestMachine again(GetParam().adapter);
  again.PressAt(buzz_us + 3 * kMicrosecondsPerSecond, "x");
  EXPECT_FALSE(PlayIntro());
  constexpr int kFirstCaptionTop = 117;
  constexpr int kSecondCaptionBottom = 133 + 14;
  EXPECT_GE(
      ShownPixels(again.pc, GetMaxColor() + 5, kFirstCaptionTop, GetMaxX() - GetMaxColor() - 1, kSecondCaptionBottom),
      200);
}

TEST_P(SeenOnEveryAdapter, TheVerdictsText) {
  for (const char verdict : {'O', 'Y', 'T'}) {
    ShowPrevailer(verdict);
    const int text_color = GetColor();
    PutPixel(1, 1, text_color);
    EXPECT_EQ(ShownPixels(machine.pc, 1, 1, 1, 1), 1) << verdict << ": colour " << text_color;
    // Under most of the text lies the largest disc, in colour 1; the two-colour adapters have no other.
    if (GetMaxColor() > 1) {
      EXPECT_NE(text_color, 1) << verdict;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Adapters, SeenOnEveryAdapter, ::testing::ValuesIn(kAdapters),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace zoomling
