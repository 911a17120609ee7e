// The window host end to end, on SDL's stand-in video and audio drivers: events in, keystrokes,
// pictures and recordings out.
#include "hosts/window/window_host.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "hosts/pacing/picture_scaling.h"
#include "hosts/pacing/wall_clock_pacer.h"
#include "hosts/script/script.h"
#include "shell/platform/clock.h"
#include "shell/platform/console.h"
#include "shell/platform/graphics.h"
#include "shell/platform/keyboard.h"
#include "shell/platform/pc.h"
#include "shell/platform/program_exit.h"
#include "shell/platform/screen_image.h"
#include "shell/platform/time_units.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_directory.h"
#include "tests/window_test_input.h"

namespace zoomling {
namespace {

class WindowHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ZOOMLING_TEST_DUMMY_VIDEO", "1", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    previous_directory_ = std::filesystem::current_path();
    std::filesystem::current_path(scratch_.path());
  }

  void TearDown() override { std::filesystem::current_path(previous_directory_); }

  std::unique_ptr<Host> MakeHost(const std::string& record_path = "", std::optional<Script> replay = std::nullopt) {
    WindowHostSettings settings;
    settings.record_path = record_path;
    settings.replay = std::move(replay);
    settings.start_time_of_day_us = kDefaultStartTimeOfDay_us;
    std::unique_ptr<Host> host = MakeWindowHost(settings);
    EXPECT_NE(host, nullptr);
    return host;
  }

  static void PushKeyDown(SDL_Scancode scancode, SDL_Keycode sym, Uint16 modifiers = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
  }

  static void PushKeyUp(SDL_Scancode scancode, SDL_Keycode sym) {
    SDL_Event event{};
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    SDL_PushEvent(&event);
  }

  static void PushText(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof event.text.text, "%s", utf8);
    SDL_PushEvent(&event);
  }

  static std::string Read(const std::string& path) { return testing::ReadWholeFile(path); }

  // The host's window as it shows now, one 0x00RRGGBB word a pixel.
  static std::uint32_t ShownPixel(int x, int y) {
    SDL_Window* window = SDL_GetWindowFromID(1);
    SDL_Surface* surface = window == nullptr ? nullptr : SDL_GetWindowSurface(window);
    if (surface == nullptr) return 0xDEADBEEF;
    const auto* row = reinterpret_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0x00FFFFFF;
  }

  static std::string WindowTitle() { return SDL_GetWindowTitle(SDL_GetWindowFromID(1)); }

  static std::string Buffered(const Pc& pc) {
    std::string codes;
    for (const Keystroke keystroke : pc.keyboard.keystrokes) codes += static_cast<char>(keystroke.code);
    return codes;
  }

  testing::ScratchDirectory scratch_;
  std::filesystem::path previous_directory_;
};

TEST_F(WindowHostTest, AReplayHasTheKeyboardUntilItIsUsedUpThenThePlayerTakesOver) {
  std::unique_ptr<Host> host = MakeHost("session.txt", ParseScript("0 clock 08:15:00.00\n100 key a\n200 type bc\n"));
  Pc pc(*host, PcSettings{});
  const PcBinding binding(pc);
  EXPECT_NE(WindowTitle().find("replay"), std::string::npos) << WindowTitle();

  PushKeyDown(SDL_SCANCODE_Z, SDLK_z);
  PushText("z");
  PushKeyDown(SDL_SCANCODE_UP, SDLK_UP);
  PushKeyDown(SDL_SCANCODE_F12, SDLK_F12);  // the host keys still work
  pc.AdvanceBy(150'000);
  EXPECT_EQ(Buffered(pc), "a");
  EXPECT_TRUE(std::filesystem::exists("zoomling-001.png"));

  pc.AdvanceBy(100'000);
  EXPECT_EQ(Buffered(pc), "abc");
  EXPECT_EQ(WindowTitle(), "Zoomling");
  PushKeyDown(SDL_SCANCODE_Z, SDLK_z);
  PushText("z");
  // A loaded machine lags behind the wall clock and reads its events only every so often.
  for (int step = 0; step < 100 && pc.keyboard.keystrokes.size() < 4; ++step) pc.AdvanceBy(10'000);
  EXPECT_EQ(Buffered(pc), "abcz");
  const std::uint64_t taken_over_ms = pc.now_us / 1000;

  host->Finish(pc, 0);
  // A replay that was taken over records as one session: the recording's keys as they entered the
  // buffer, then the player's.
  EXPECT_EQ(Read("session.txt"),
            "# A Zoomling session: replay it with ZOOMLING_HOST=headless ZOOMLING_REPLAY=this-file\n"
            "0 clock 12:00:00.00\n"
            "0 machine 386\n"
            "150.000 key a\n"
            "250.000 key b\n"
            "250.000 key c\n" +
                std::to_string(taken_over_ms) + ".000 key z\n");
}

TEST_F(WindowHostTest, EscTwiceWithinASecondStopsWatching) {
  std::unique_ptr<Host> host = MakeHost("", ParseScript("60000 key a\n"));
  Pc pc(*host, PcSettings{});
  const PcBinding binding(pc);
  PushKeyDown(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  pc.AdvanceBy(20'000);
  // A second later the first Esc no longer counts.
  pc.AdvanceBy(1'100'000);
  PushKeyDown(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  pc.AdvanceBy(20'000);
  EXPECT_TRUE(pc.keyboard.keystrokes.empty());
  PushKeyDown(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  try {
    pc.AdvanceBy(20'000);
    ADD_FAILURE() << "Esc twice did not stop the replay";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.exit_status, 0);
  }
}

TEST_F(WindowHostTest, TwoHeldArrowsFireTheDiagonalAndTheKeysOwnRepeatsAreLeftOut) {
  std::unique_ptr<Host> host = MakeHost();
  Pc pc(*host, PcSettings{});
  const PcBinding binding(pc);
  PushKeyDown(SDL_SCANCODE_UP, SDLK_UP);
  PushKeyDown(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  SDL_Event repeat{};
  repeat.type = SDL_KEYDOWN;
  repeat.key.repeat = 1;
  repeat.key.keysym.scancode = SDL_SCANCODE_RIGHT;
  repeat.key.keysym.sym = SDLK_RIGHT;
  SDL_PushEvent(&repeat);
  PushKeyUp(SDL_SCANCODE_UP, SDLK_UP);
  pc.AdvanceBy(100);
  const std::vector<std::uint8_t> expected = {72, 73, 77};  // Up, PgUp, Right
  ASSERT_EQ(pc.keyboard.keystrokes.size(), expected.size());
  for (std::size_t index = 0; index < expected.size(); ++index) {
    EXPECT_EQ(pc.keyboard.keystrokes[index].code, expected[index]) << index;
  }
}

TEST_F(WindowHostTest, ARemappedKeyActsAndItsOldKeyNoLongerDoes) {
  WindowHostSettings settings;
  settings.start_time_of_day_us = kDefaultStartTimeOfDay_us;
  std::string why;
  ASSERT_TRUE(settings.key_bindings.Bind(GameAction::kSound, "m", why)) << why;
  std::unique_ptr<Host> host = MakeWindowHost(settings);
  ASSERT_NE(host, nullptr);
  Pc pc(*host, PcSettings{});
  const PcBinding binding(pc);
  PushKeyDown(SDL_SCANCODE_S, SDLK_s);
  PushText("s");
  PushKeyDown(SDL_SCANCODE_M, SDLK_m);
  PushText("m");
  pc.AdvanceBy(100);
  EXPECT_EQ(Buffered(pc), "s");
}

TEST_F(WindowHostTest, KeysEnterTheBufferAndTheRecordingAtTheirVirtualTime) {
  std::unique_ptr<Host> host = MakeHost("session.txt");
  Pc pc(*host, PcSettings{});
  const PcBinding binding(pc);

  PushKeyDown(SDL_SCANCODE_UP, SDLK_UP);
  PushKeyUp(SDL_SCANCODE_UP, SDLK_UP);
  // NumLock on: the keypad's digit arrives as text too, and must not.
  PushKeyDown(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM);
  PushText("8");
  PushKeyDown(SDL_SCANCODE_A, SDLK_a);
  PushText("a");
  PushText("\xC3\xA9");
  PushKeyDown(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL);
  PushKeyDown(SDL_SCANCODE_F12, SDLK_F12);
  pc.AdvanceBy(100);

  const std::vector<std::pair<std::uint8_t, bool>> expected = {
      {72, true}, {72, true}, {'a', false}, {0x82, false}, {3, false}};
  ASSERT_EQ(pc.keyboard.keystrokes.size(), expected.size());
  for (std::size_t index = 0; index < expected.size(); ++index) {
    EXPECT_EQ(pc.keyboard.keystrokes[index].code, expected[index].first) << index;
    EXPECT_EQ(pc.keyboard.keystrokes[index].extended, expected[index].second) << index;
  }
  EXPECT_TRUE(std::filesystem::exists("zoomling-001.png"));

  testing::CloseTheWindow(pc);
  host->Finish(pc, 0);
  EXPECT_EQ(Read("session.txt"),
            "# A Zoomling session: replay it with ZOOMLING_HOST=headless ZOOMLING_REPLAY=this-file\n"
            "0 clock 12:00:00.00\n"
            "0 machine 386\n"
            "0.100 key Up\n"
            "0.100 key Up\n"
            "0.100 key a\n"
            "0.100 type \xC3\xA9\n"
            "0.100 key Ctrl+C\n"
            "40.100 quit\n");
}

TEST_F(WindowHostTest, TermSignalEndsTheRunAtOnce) {
  struct sigaction current {};
  sigaction(SIGTERM, nullptr, &current);
  std::unique_ptr<Host> host = MakeHost();
  sigaction(SIGTERM, nullptr, &current);
  if (current.sa_handler == SIG_DFL || current.sa_handler == SIG_IGN) GTEST_SKIP() << "SIGTERM is not SDL's here";
  Pc pc(*host, PcSettings{});
  const PcBinding binding(pc);
  pc.AdvanceBy(100);
  raise(SIGTERM);
  EXPECT_THROW(pc.AdvanceBy(5'000'000), ProgramExit);  // not after the five seconds of this Delay
}

TEST_F(WindowHostTest, VirtualTimeNeverRunsAheadOfTheWallClock) {
  // Read before the host starts its own clock, so that however long a busy computer takes to start
  // it, the lead seen here is never more than the host's.
  const std::int64_t start_wall_us = WallClock_us();
  std::unique_ptr<Host> host = MakeHost();
  Pc pc(*host, PcSettings{});
  const PcBinding binding(pc);
  auto ahead_us = [&] { return static_cast<std::int64_t>(pc.now_us) - (WallClock_us() - start_wall_us); };
  // A game that draws between its pauses is held close to the wall clock, so every frame shows.
  for (int frame = 0; frame < 8; ++frame) {
    Write("*");
    pc.AdvanceBy(1500);
    EXPECT_LT(ahead_us(), kSleepThreshold_us) << frame;
  }
  // One that only polls may run a little further ahead between its naps.
  for (int poll = 0; poll < 500; ++poll) {
    pc.AdvanceBy(100);
    EXPECT_LT(ahead_us(), kIdleSleepThreshold_us) << poll;
  }
}

// With no pause at all the game's drawing and polls still take the machine's time, and the host
// holds them to the wall clock: a 286 drawing frames at a delay of 0 lasts as long as it would have.
TEST_F(WindowHostTest, DrawingWithoutPausesRunsAtTheMachinesSpeed) {
  std::unique_ptr<Host> host = MakeHost();
  PcSettings settings;
  settings.machine = Machine::k286;
  Pc pc(*host, settings);
  const PcBinding binding(pc);
  const std::int64_t start_wall_us = WallClock_us();
  // As above: the host's clock started a moment before this test's.
  constexpr std::int64_t kMeasurementSlack_us = 2000;
  std::int16_t driver = kDetect, mode = 0;
  InitGraph(driver, mode, "");
  constexpr std::uint64_t kDrawn_us = 300000;
  for (int frame = 0; pc.now_us < kDrawn_us; ++frame) {
    SetColor(frame % 16);
    for (int line = 0; line < 10; ++line) Line(100, 100 + line, 300, 200 + line);
    Delay(0);
    KeyPressed();
  }
  const std::int64_t wall_us = WallClock_us() - start_wall_us;
  EXPECT_LT(static_cast<std::int64_t>(pc.now_us) - wall_us - kMeasurementSlack_us, kSleepThreshold_us);
}

TEST_F(WindowHostTest, ShowsTheFrameScaledToFourToThreeInItsColours) {
  std::unique_ptr<Host> host = MakeHost();
  PcSettings settings;
  settings.adapter = Adapter::kEga;  // 640 x 350: rows stretch to fill 4:3
  Pc pc(*host, settings);
  const PcBinding binding(pc);
  std::int16_t driver = 0;
  std::int16_t mode = 0;
  InitGraph(driver, mode, "");
  ASSERT_TRUE(pc.video.graphics_mode);
  SetFillStyle(1, 4);
  Bar(0, 175, 639, 349);
  // A host that lags behind the wall clock (a busy computer, the mode set's own time) shows only
  // once it is ahead and sleeps: virtual time goes on a frame at a time until the picture is shown,
  // for far longer than an idle computer needs.
  auto show = [&pc](std::uint32_t bottom_colour) {
    for (int frame = 0; frame < 300 && ShownPixel(320, 479) != bottom_colour; ++frame) pc.AdvanceBy(16'667);
  };
  constexpr std::uint32_t kRed = 0xAA0000;  // register 4 of the default palette
  show(kRed);

  // The window opens at 640 x 480 on the stand-in display: the picture fills it.
  const std::vector<int> source_rows = NearestSourceIndices(350, 480);
  for (int y = 0; y < 480; ++y) {
    ASSERT_EQ(ShownPixel(320, y), source_rows[static_cast<std::size_t>(y)] >= 175 ? kRed : 0u) << y;
  }

  // A palette change recolours what is on the screen without drawing anything.
  SetRGBPalette(4, 0, 63, 0);
  show(0x00FF00u);
  EXPECT_EQ(ShownPixel(320, 479), 0x00FF00u);
  EXPECT_EQ(ShownPixel(320, 0), 0u);
}

// The window shows only the rows that a drawing call marked: every kind of call, inside the frame
// and across its edge, drawing and erasing, leaves the window as the frame buffer is.
TEST_F(WindowHostTest, EveryDrawingCallShowsInTheWindow) {
  std::unique_ptr<Host> host = MakeHost();
  Pc pc(*host, PcSettings{});
  const PcBinding binding(pc);
  std::int16_t driver = kDetect, mode = 0;
  InitGraph(driver, mode, "");
  ASSERT_EQ(pc.video.mode.width, 640);
  ASSERT_EQ(pc.video.mode.height, 480);
  struct Call {
    const char* name;
    std::function<void()> draw;
  };
  const Call calls[] = {
      {"a shallow line", [] { Line(10, 20, 600, 90); }},
      {"a steep line", [] { Line(300, 5, 340, 470); }},
      {"a line off the frame", [] { Line(-50, 400, 700, 300); }},
      {"a row and a column",
       [] {
         Line(0, 240, 639, 240);
         Line(100, 0, 100, 479);
       }},
      {"a small circle", [] { Circle(200, 200, 5); }},
      {"a large circle", [] { Circle(320, 240, 150); }},
      {"a circle across the edge", [] { Circle(630, 10, 30); }},
      {"an arc", [] { Ellipse(400, 300, 30, 200, 80, 40); }},
      {"a pie slice",
       [] {
         SetFillStyle(1, 3);
         PieSlice(150, 350, 45, 135, 60);
       }},
      {"a filled ellipse", [] { FillEllipse(500, 400, 50, 30); }},
      {"a bar", [] { Bar(20, 420, 90, 470); }},
      {"a flood fill",
       [] {
         SetFillStyle(1, 5);
         FloodFill(320, 240, 15);
       }},
      {"bitmap text", [] { OutTextXY(30, 30, "Zoomling"); }},
      {"stroked text",
       [] {
         SetTextStyle(kGothicFont, kHorizDir, 4);
         OutTextXY(200, 380, "Zoomling");
       }},
      {"a pixel", [] { PutPixel(639, 479, 14); }},
      {"a circle erased",
       [] {
         SetColor(0);
         Circle(200, 200, 5);
         Circle(320, 240, 150);
       }},
  };
  SetColor(15);
  for (const Call& call : calls) {
    SCOPED_TRACE(call.name);
    call.draw();
    // The window shows a picture when the wall clock says one is due, so a slow build may need a
    // few more frames of virtual time before it shows this one; a row it never shows fails.
    const PixelColors colors = PixelColorsOf(pc.video);
    int wrong = 0;
    for (int frame = 0; frame < 25 && (frame == 0 || wrong > 0); ++frame) {
      pc.AdvanceBy(40'000);
      wrong = 0;
      for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
          if (ShownPixel(x, y) != colors[pc.video.pixels[static_cast<std::size_t>(y * 640 + x)]]) ++wrong;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(WindowHostTest, TheTextCursorBlinksWhileTheGameWaits) {
  std::unique_ptr<Host> host = MakeHost();
  Pc pc(*host, PcSettings{});
  const PcBinding binding(pc);
  ClrScr();
  // The text screen's 400 rows in 480: the cursor's two lines at the foot of the first cell.
  const std::vector<int> source_rows = NearestSourceIndices(400, 480);
  const int cursor_y = static_cast<int>(std::find(source_rows.begin(), source_rows.end(), 15) - source_rows.begin());
  // Waiting in steps of a millisecond, 8 VGA frames (114 ms) a blink phase, looked at in the
  // middle of each phase. (A game that only polls sleeps through whole phases: the pacing's own
  // test sees those blinks shown.)
  auto four_phases_alternate = [&pc, cursor_y] {
    std::vector<bool> lit;
    for (int phase = 0; phase < 4; ++phase) {
      for (int step = 0; step < 114; ++step) pc.AdvanceBy(1000);
      lit.push_back(ShownPixel(3, cursor_y) != 0);
    }
    return lit[0] != lit[1] && lit[1] != lit[2] && lit[2] != lit[3];
  };
  for (int step = 0; step < 57; ++step) pc.AdvanceBy(1000);
  // A host that a busy computer makes lag behind the wall clock may show a phase late: four
  // phases are looked at again, up to five times, and one look that sees each phase is enough.
  bool blinked = false;
  for (int look = 0; look < 5 && !blinked; ++look) blinked = four_phases_alternate();
  EXPECT_TRUE(blinked) << "no four phases in a row showed the cursor lit and dark in turn";
}

}  // namespace
}  // namespace zoomling
