// The libretro core, driven through its interface by a frontend of the tests' own: the pictures
// of the game in its frames, the pad and the keyboard, the sound, the options and save states.

#include <gtest/gtest.h>
#include <libretro.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/libretro_frontend.h"
#include "tests/support/png_read.h"
#include "tests/support/scratch_directory.h"

namespace zoomling::testing {
namespace {

constexpr double kSkipTitleAt_s = 1.0;  // a key during the logo goes straight to the match
constexpr double kInAMatch_s = 12.0;

class CoreTest : public ::testing::Test {
 protected:
  // Every session starts at the same clock, so that two runs are alike up to what they do apart.
  void SetUp() override { setenv("ZOOMLING_CLOCK", "12:00:00.00", 1); }
  // The environment belongs to the whole process, so a clock left set would reach tests that run
  // after this one.
  void TearDown() override { unsetenv("ZOOMLING_CLOCK"); }

  // One directory serves the whole test body, so a second core started in the same test finds the
  // files of the first.
  ScratchDirectory saves_;
};

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
};

// A pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; what lies above is
// masked off.
Rgb ColourAt(const CoreFrame& frame, unsigned x, unsigned y) {
  const std::uint32_t pixel = frame.At(x, y);
  return {static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF), static_cast<int>(pixel & 0xFF)};
}

// A full register of 63 shifted up by two bits gives 252 where exact scaling gives 255, so the
// slack of 4 accepts either way of widening.
bool Near(Rgb shown, Rgb expected) {
  constexpr int kScalingSlack = 4;  // 6-bit colour registers shown as 8-bit components
  return std::abs(shown.red - expected.red) <= kScalingSlack &&
         std::abs(shown.green - expected.green) <= kScalingSlack &&
         std::abs(shown.blue - expected.blue) <= kScalingSlack;
}

struct PixelCheck {
  unsigned x;
  unsigned y;
  Rgb colour;
};

// One session, run for the given seconds with the given options, and the size, rate and pixels its
// frame must then have. With no options the core's defaults apply, for which the rows below expect
// 640 x 480.
struct PictureCase {
  const char* name;
  double seconds;
  bool skip_title;
  unsigned width;
  unsigned height;
  double fps;
  std::vector<PixelCheck> pixels;
  std::map<std::string, std::string> options;
};

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

TEST_F(CoreTest, TheLogoTheTitleAndAMatchShowInTheFramesAtTheModesSizeAndRate) {
  const std::vector<PictureCase> cases = {
      {"logo",
       3.0,
       false,
       640,
       480,
       60,
       {{84, 60, kWhite}, {21, 96, {255, 170, 0}}, {27, 96, {129, 85, 0}}, {400, 400, kBlack}}},
      {"title", 14.0, false, 640, 480, 60, {{319, 239, {255, 0, 0}}, {419, 139, kWhite}, {600, 60, kBlack}}},
      // The arena's frame rings ramp from blue to red; the title's disc is gone.
      {"match", kInAMatch_s, true, 640, 480, 60, {{1, 240, {16, 0, 255}}, {319, 239, kBlack}, {16, 240, kBlack}}},
      {"logo on an EGA", 3.0, false, 640, 350, 70, {{400, 300, kBlack}}, {{"zoomling_adapter", "ega"}}},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    LibretroFrontend frontend(BuiltCore(), saves_.path(), c.options);
    EXPECT_EQ(frontend.base_width(), 720u) << "the game starts on the text screen";
    EXPECT_EQ(frontend.fps(), 70);
    frontend.RunUntil(kSkipTitleAt_s);
    if (c.skip_title) frontend.Tap(RETROK_x, 'x');
    frontend.RunUntil(c.seconds);
    const CoreFrame& frame = frontend.frame();
    // The size is asserted, not just expected, because the pixel checks below index into the frame
    // and hold for this size alone.
    ASSERT_EQ(frame.width, c.width);
    ASSERT_EQ(frame.height, c.height);
    EXPECT_EQ(frontend.base_width(), c.width);
    EXPECT_EQ(frontend.base_height(), c.height);
    EXPECT_EQ(frontend.fps(), c.fps);
    // The shape is the screen's, not the pixel count's: 640 x 350 would give about 1.83, yet 4:3
    // is reported for it too.
    EXPECT_FLOAT_EQ(frontend.aspect(), 4.0F / 3.0F);
    for (const PixelCheck& pixel : c.pixels) {
      const Rgb shown = ColourAt(frame, pixel.x, pixel.y);
      EXPECT_TRUE(Near(shown, pixel.colour))
          << "at (" << pixel.x << ", " << pixel.y << "): " << shown.red << ", " << shown.green << ", " << shown.blue;
    }
  }
}

TEST_F(CoreTest, TheGameFilesLiveInTheSaveDirectorySeededWithTheShippedDescription) {
  // No frame is run here: starting the core must be enough to put the file in place.
  const LibretroFrontend frontend(BuiltCore(), saves_.path());
  std::ifstream shipped(SourceDir() / "file_id.diz", std::ios::binary);
  const std::string description((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
  // A file that failed to open also reads as empty, and comparing with that would prove nothing
  // about the seeding.
  ASSERT_FALSE(description.empty());
  EXPECT_EQ(saves_.Get("zoomling/file_id.diz"), description);
}

TEST_F(CoreTest, TheKeyboardReachesTheHelp) {
  LibretroFrontend frontend(BuiltCore(), saves_.path());
  frontend.RunUntil(3.0);
  // Key and character go in together, since the question mark is typed on the slash key and the
  // help answers to the character.
  frontend.Tap(RETROK_SLASH, '?');
  frontend.RunUntil(5.0);
  EXPECT_EQ(frontend.frame().width, 720u) << "the help is on the text screen";
  EXPECT_EQ(frontend.fps(), 70);
}

// The frame as the picture a shot gives.
RgbImage PictureOf(const CoreFrame& frame) {
  // The pixels keep their order, and each is cut to three bytes, red first; the casts drop the
  // higher bits.
  RgbImage picture{.width = static_cast<int>(frame.width), .height = static_cast<int>(frame.height)};
  for (const std::uint32_t pixel : frame.pixels) {
    picture.rgb.insert(picture.rgb.end(), {static_cast<std::uint8_t>(pixel >> 16),
                                           static_cast<std::uint8_t>(pixel >> 8), static_cast<std::uint8_t>(pixel)});
  }
  return picture;
}

constexpr double kMatchUnderWay_s = 10.0;
constexpr int kFramesAtSixtyHertz = 60;

// Both plays start from one saved state and are compared with a run from that state without input,
// so the push is the difference between the pictures.
TEST_F(CoreTest, APadButtonAndAKeyPushZoomlingRight) {
  struct Push {
    const char* name;
    std::function<void(LibretroFrontend&)> play;
  };
  const std::vector<Push> pushes = {
      {"the d-pad held",
       [](LibretroFrontend& f) {
         f.Hold(RETRO_DEVICE_ID_JOYPAD_RIGHT, true);
         f.RunFrames(kFramesAtSixtyHertz / 4);
         f.Hold(RETRO_DEVICE_ID_JOYPAD_RIGHT, false);
       }},
      {"the Right key three times",
       [](LibretroFrontend& f) {
         for (int tap = 0; tap < 3; ++tap) {
           f.Tap(RETROK_RIGHT);
           f.RunFrames(kFramesAtSixtyHertz / 10);
         }
       }},
  };
  LibretroFrontend frontend(BuiltCore(), saves_.path());
  frontend.RunUntil(kSkipTitleAt_s);
  frontend.Tap(RETROK_x, 'x');
  frontend.RunUntil(kMatchUnderWay_s);
  frontend.Tap(RETROK_F1);  // the orb's magnets off: it falls alike in every run
  frontend.RunFrames(1);
  const std::vector<std::uint8_t> before = frontend.Save();
  ASSERT_FALSE(before.empty());
  // The run without input lasts 90 frames, a second and a half; the pushed runs must end at the
  // same moment to be comparable.
  frontend.RunFrames(kFramesAtSixtyHertz * 3 / 2);
  const RgbImage left_alone = PictureOf(frontend.frame());
  for (const Push& push : pushes) {
    SCOPED_TRACE(push.name);
    // Going back to the save undoes the run before, so the second push does not start where the
    // first one ended.
    ASSERT_TRUE(frontend.Load(before));
    const double loaded_at_s = frontend.seconds();
    push.play(frontend);
    // The plays differ in length, so the time each took is turned back into frames and taken off
    // the 90. A play of 0.25 s counts as 15 frames and leaves 75; rounding keeps a tiny error in
    // the seconds from costing a frame.
    frontend.RunFrames(kFramesAtSixtyHertz * 3 / 2 -
                       static_cast<int>(std::lround((frontend.seconds() - loaded_at_s) * 60)));
    const RgbImage pushed = PictureOf(frontend.frame());
    // The same two pictures are compared in both orders: first for the figure where the push took
    // it, then for the figure where it falls by itself.
    const Centre thrust = DifferingFigure(pushed, left_alone);
    const Centre falling = DifferingFigure(left_alone, pushed);
    // A centre worked out from a handful of stray pixels would mean nothing, so both figures need
    // some body before their places are compared.
    ASSERT_GT(thrust.pixels, 20);
    ASSERT_GT(falling.pixels, 20);
    EXPECT_GT(thrust.x - falling.x, 10);
  }
}

// On a 286 with the game's own sound off, a bounce rings for about two milliseconds: 1760 Hz for
// Zoomling, 880 Hz for the orb, the wave's period measured between its falling crossings.
TEST_F(CoreTest, BouncesRingAtTheirFrequenciesInTheSamples) {
  LibretroFrontend frontend(BuiltCore(), saves_.path(), {{"zoomling_machine", "286"}});
  frontend.RunUntil(kSkipTitleAt_s);
  frontend.Tap(RETROK_x, 'x');
  frontend.RunUntil(kMatchUnderWay_s);
  frontend.Tap(RETROK_s, 's');
  // At 48000 samples a second this passes over the first 4800, a tenth of a second after the key,
  // so that the end of the game's own sound is not taken for a bounce.
  const std::size_t quiet_from = frontend.samples().size() + 48000 / 10;
  frontend.RunUntil(30.0);
  ASSERT_TRUE(frontend.stereo_alike());
  const std::vector<std::int16_t>& samples = frontend.samples();
  constexpr int kQuiet = 20;
  constexpr std::size_t kQuietBefore = 240;  // 5 ms
  // A wave of 880 Hz is about 55 samples long, so 240 leave ample room for two falling crossings
  // of the slower ring.
  constexpr std::size_t kBurstAtMost = 240;
  std::vector<double> frequencies_hz;
  // Counts the quiet samples just before the current one. A wave passing through zero also gives a
  // few, but far fewer than 240, so a ring is measured once, at its first loud sample. A ring
  // within the first 240 samples is passed over, as the count starts at zero.
  std::size_t quiet_run = 0;
  for (std::size_t i = quiet_from; i + 1 < samples.size(); ++i) {
    if (std::abs(samples[i]) < kQuiet) {
      ++quiet_run;
      continue;
    }
    const bool burst_starts = quiet_run >= kQuietBefore;
    quiet_run = 0;
    if (!burst_starts) continue;
    // The burst's first two falling crossings, between samples.
    std::vector<double> falling;
    for (std::size_t j = i; j + 1 < samples.size() && falling.size() < 2 && j < i + kBurstAtMost; ++j) {
      if (samples[j] > 0 && samples[j + 1] <= 0) {
        // The crossing is placed on a straight line between the two samples: 300 followed by -100
        // crosses 300 / 400 = 0.75 of a sample after j. Whole samples would be too coarse: 1760 Hz
        // has a period of 27.3 samples, and 28 would read as 1714 Hz, nearly the 3 % allowed. The
        // condition above keeps the divisor positive.
        falling.push_back(static_cast<double>(j) + samples[j] / static_cast<double>(samples[j] - samples[j + 1]));
      }
    }
    // Falling crossings lie one full wave apart, so 54.5 samples between them give about 880 Hz. A
    // burst with fewer than two in the window has no period to measure and is left out.
    if (falling.size() == 2) frequencies_hz.push_back(48000.0 / (falling[1] - falling[0]));
  }
  ASSERT_FALSE(frequencies_hz.empty()) << "no bounce rang";
  int player = 0;
  int orb = 0;
  for (const double frequency_hz : frequencies_hz) {
    // The two bands, about 1707 to 1813 Hz and 854 to 906 Hz, do not meet, so no ring counts for
    // both.
    const bool player_ring = std::abs(frequency_hz - 1760) < 1760 * 0.03;
    const bool orb_ring = std::abs(frequency_hz - 880) < 880 * 0.03;
    EXPECT_TRUE(player_ring || orb_ring) << frequency_hz << " Hz";
    player += player_ring ? 1 : 0;
    orb += orb_ring ? 1 : 0;
  }
  EXPECT_GT(player, 0);
  EXPECT_GT(orb, 0);
}

// What a session shows and plays over a stretch of frames, kept whole so that two stretches can be
// compared pixel for pixel and sample for sample.
struct Continuation {
  std::vector<std::vector<std::uint32_t>> frames;
  std::vector<std::int16_t> samples;
};

Continuation RunOn(LibretroFrontend& frontend, int frames) {
  Continuation after;
  // The frontend's samples pile up from the start of its session, so the stretch begins at the
  // count reached before its first frame.
  const std::size_t first_sample = frontend.samples().size();
  for (int frame = 0; frame < frames; ++frame) {
    frontend.RunFrames(1);
    after.frames.push_back(frontend.frame().pixels);
  }
  after.samples.assign(frontend.samples().begin() + static_cast<std::ptrdiff_t>(first_sample),
                       frontend.samples().end());
  return after;
}

// A state saved in a match gives, loaded later in the same session or in a new start of the
// core, the very frames and samples of the run that went on from the save.
TEST_F(CoreTest, AStateLoadedLaterGoesOnAsTheSessionDidFromTheSave) {
  constexpr int kFramesCompared = 120;
  std::vector<std::uint8_t> state;
  Continuation went_on;
  {
    // This frontend lives in a block of its own, so its session is over before the second one
    // starts the core anew; the state and the expected run outlive it.
    LibretroFrontend frontend(BuiltCore(), saves_.path());
    frontend.RunUntil(kSkipTitleAt_s);
    frontend.Tap(RETROK_x, 'x');
    frontend.RunUntil(kMatchUnderWay_s);
    // The button is still down at the save, so the state is taken in the middle of a held push.
    frontend.Hold(RETRO_DEVICE_ID_JOYPAD_UP, true);
    frontend.RunFrames(40);
    state = frontend.Save();
    // A libretro frontend sizes its buffer by what the core announces, so the state must fill
    // exactly that.
    ASSERT_EQ(state.size(), frontend.state_size());
    went_on = RunOn(frontend, kFramesCompared);
    ASSERT_GT(std::count_if(went_on.samples.begin(), went_on.samples.end(), [](std::int16_t s) { return s != 0; }),
              1000)
        << "the stretch compared has sound in it";

    // Later, after play that went elsewhere.
    frontend.Hold(RETRO_DEVICE_ID_JOYPAD_UP, false);
    frontend.Tap(RETROK_LEFT);
    frontend.RunFrames(200);
    // The pad is the frontend's and does not come back with the state. Up has to be held again, as
    // it was at the save, or the frames would part from the first run.
    frontend.Hold(RETRO_DEVICE_ID_JOYPAD_UP, true);
    ASSERT_TRUE(frontend.Load(state));
    const Continuation loaded = RunOn(frontend, kFramesCompared);
    EXPECT_TRUE(loaded.frames == went_on.frames) << "in the same session";
    EXPECT_TRUE(loaded.samples == went_on.samples) << "in the same session";
  }
  LibretroFrontend fresh(BuiltCore(), saves_.path());
  // The load meets a core that has already run a little, so what those ten frames did must leave
  // no trace in the comparison.
  fresh.RunFrames(10);
  fresh.Hold(RETRO_DEVICE_ID_JOYPAD_UP, true);
  ASSERT_TRUE(fresh.Load(state));
  const Continuation loaded = RunOn(fresh, kFramesCompared);
  EXPECT_TRUE(loaded.frames == went_on.frames) << "in a new start of the core";
  EXPECT_TRUE(loaded.samples == went_on.samples) << "in a new start of the core";
}

TEST_F(CoreTest, AStateOfAnotherKindIsRefusedAndTheGameGoesOn) {
  LibretroFrontend frontend(BuiltCore(), saves_.path());
  frontend.RunUntil(3.0);
  std::vector<std::uint8_t> good = frontend.Save();
  std::vector<std::uint8_t> cut = good;
  // Three ways to be wrong: too short, the right size with foreign contents, and a real state with
  // its first byte changed. Flipping all eight bits changes that byte whatever its value.
  cut.resize(20);
  std::vector<std::uint8_t> other(good.size(), 0xA5);
  std::vector<std::uint8_t> damaged = good;
  damaged[0] ^= 0xFF;
  for (const std::vector<std::uint8_t>* bad : {&cut, &other, &damaged}) EXPECT_FALSE(frontend.Load(*bad));
  frontend.RunFrames(1);
  EXPECT_EQ(frontend.frame().width, 640u) << "the logo goes on";
  EXPECT_NE(frontend.log().find("not one of this core's"), std::string::npos) << frontend.log();
}

// The machine changes at once, the session starting again on it; the adapter at the next restart.
TEST_F(CoreTest, AMachineChangeRestartsAtOnceAnAdapterChangeWaitsForARestart) {
  LibretroFrontend frontend(BuiltCore(), saves_.path());
  frontend.RunUntil(3.0);
  frontend.SetOption("zoomling_adapter", "ega");
  // The EGA would show 350 lines at 70 Hz, so 480 and 60 after this frame mean that the old
  // adapter is still in use.
  frontend.RunFrames(1);
  EXPECT_EQ(frontend.frame().height, 480u);
  EXPECT_EQ(frontend.fps(), 60);
  frontend.SetOption("zoomling_machine", "486");
  frontend.RunFrames(2);
  EXPECT_EQ(frontend.frame().height, 350u) << "started again, with the adapter too";
  EXPECT_EQ(frontend.fps(), 70);
}

}  // namespace
}  // namespace zoomling::testing
