// The window's settings menu on SDL's stand-in drivers: opened and closed by F10 and by a pad,
// it holds the machine still and keeps its keys from the game and the recording; what it changes
// reaches the machine, the recording and the settings file.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <thread>

#include "hosts/window/settings_file.h"
#include "hosts/window/window_host.h"
#include "shell/platform/pc.h"
#include "shell/platform/program_exit.h"
#include "tests/support/scratch_directory.h"
#include "tests/window_test_input.h"

namespace zoomling {
namespace {

void PushKey(SDL_Keycode sym, const char* text = nullptr) { testing::PushKey(SDL_GetScancodeFromKey(sym), sym, text); }

std::string Buffered(const Pc& pc) {
  std::string codes;
  for (const Keystroke keystroke : pc.keyboard.keystrokes) codes += static_cast<char>(keystroke.code);
  return codes;
}

// Lets virtual time pass until the host has taken in what was pushed: it reads its events when it
// sleeps or every few milliseconds of the wall clock, whichever the machine's pace gives.
void AdvanceUntil(Pc& pc, const std::function<bool()>& done) {
  constexpr std::uint64_t kStep_us = 5000;
  constexpr std::uint64_t kLongest_us = 3'000'000;
  for (std::uint64_t waited_us = 0; waited_us < kLongest_us && !done(); waited_us += kStep_us) pc.AdvanceBy(kStep_us);
}

class WindowMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ZOOMLING_TEST_DUMMY_VIDEO", "1", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
  }

  std::unique_ptr<Host> MakeHost(WindowHostSettings settings = {}) {
    settings.start_time_of_day_us = kDefaultStartTimeOfDay_us;
    std::unique_ptr<Host> host = MakeWindowHost(settings);
    EXPECT_NE(host, nullptr);
    return host;
  }

  testing::ScratchDirectory scratch_;
};

TEST_F(WindowMenuTest, ItsKeysReachNeitherTheGameNorTheRecordingAndTheMachineChangeIsRecordedThen) {
  WindowHostSettings settings;
  settings.record_path = scratch_.PathOf("session.txt");
  std::unique_ptr<Host> host = MakeHost(settings);
  Pc pc(*host, PcSettings{});
  const PcBinding binding(pc);
  PushKey(SDLK_a, "a");
  pc.AdvanceBy(1000);
  // The menu: Right steps the machine from the 386 to the 486; the other keys are the menu's.
  PushKey(SDLK_F10);
  PushKey(SDLK_z, "z");
  PushKey(SDLK_RIGHT);
  PushKey(SDLK_DOWN);
  PushKey(SDLK_ESCAPE);
  PushKey(SDLK_b, "b");
  AdvanceUntil(pc, [&] { return pc.keyboard.keystrokes.size() == 2; });
  EXPECT_EQ(Buffered(pc), "ab");
  EXPECT_EQ(pc.settings.machine, Machine::k486);
  testing::CloseTheWindow(pc);
  host->Finish(pc, 0);
  // The menu was open in the moment between the two keys, which the machine change took.
  std::istringstream recording(scratch_.Get("session.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(recording, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 7u) << scratch_.Get("session.txt");
  EXPECT_EQ(lines[3], "1.000 key a");
  const std::string moment = lines[4].substr(0, lines[4].find(' '));
  EXPECT_EQ(lines[4], moment + " machine 486");
  EXPECT_EQ(lines[5], moment + " key b");
  EXPECT_EQ(lines[6].substr(lines[6].find(' ')), " quit");
}

// The menu's "Share this session" does what F9 does: the session kept is saved in the recordings
// folder (and its link offered to the clipboard), and the menu closes for the message to show.
TEST_F(WindowMenuTest, ItsShareItemSavesTheSessionAsF9Does) {
  std::unique_ptr<Host> host = MakeHost();
  PcSettings pc_settings;
  pc_settings.current_directory = scratch_.path().string();
  Pc pc(*host, pc_settings);
  const PcBinding binding(pc);
  PushKey(SDLK_a, "a");
  pc.AdvanceBy(1000);
  // Up from the top is the last item, Quit; once more is Share.
  PushKey(SDLK_F10);
  PushKey(SDLK_UP);
  PushKey(SDLK_UP);
  PushKey(SDLK_RETURN);
  PushKey(SDLK_b, "b");
  AdvanceUntil(pc, [&] { return pc.keyboard.keystrokes.size() == 2; });
  EXPECT_EQ(Buffered(pc), "ab");
  std::vector<std::filesystem::path> saved;
  if (std::filesystem::is_directory(scratch_.path() / "recordings")) {
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.path() / "recordings")) {
      saved.push_back(entry.path());
    }
  }
  ASSERT_EQ(saved.size(), 1u);
  std::ifstream file(saved.front());
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("1.000 key a\n"), std::string::npos) << text;
  EXPECT_EQ(text.find(" key b\n"), std::string::npos) << text;
  testing::CloseTheWindow(pc);
  host->Finish(pc, 0);
}

TEST_F(WindowMenuTest, WhatItChangesIsKeptInTheSettingsFileWithTheFilesOwnLines) {
  scratch_.Put("zoomling.ini", "; mine\n[zoomling]\nmachine = 286\nmy_key = kept\n");
  SettingsFile file = SettingsFile::Read(scratch_.path() / "zoomling.ini");
  WindowHostSettings settings;
  settings.settings_file = &file;
  settings.machine = Machine::k286;
  std::unique_ptr<Host> host = MakeHost(settings);
  Pc pc(*host, PcSettings{.machine = Machine::k286});
  const PcBinding binding(pc);
  // Volume up a step, sound cues on, and the sound key moved to m on the key map's page.
  PushKey(SDLK_F10);
  for (int down = 0; down < 3; ++down) PushKey(SDLK_DOWN);
  PushKey(SDLK_RIGHT);
  for (int down = 0; down < 4; ++down) PushKey(SDLK_DOWN);
  PushKey(SDLK_RETURN);
  PushKey(SDLK_UP);
  PushKey(SDLK_RETURN);
  for (int up = 0; up < 5; ++up) PushKey(SDLK_UP);
  PushKey(SDLK_RETURN);
  PushKey(SDLK_m, "m");
  // A key in use is refused, and the action keeps its key.
  PushKey(SDLK_DOWN);
  PushKey(SDLK_RETURN);
  PushKey(SDLK_UP);
  PushKey(SDLK_ESCAPE);
  PushKey(SDLK_ESCAPE);
  PushKey(SDLK_x, "x");
  AdvanceUntil(pc, [&] { return !pc.keyboard.keystrokes.empty(); });
  pc.keyboard.keystrokes.clear();
  EXPECT_EQ(scratch_.Get("zoomling.ini"),
            "; mine\n[zoomling]\nmachine = 286\nmy_key = kept\nvolume = 50\nsound_cues = 1\n\n[keys]\nsound = m\n");
  PushKey(SDLK_s, "s");
  PushKey(SDLK_m, "m");
  PushKey(SDLK_x, "x");
  AdvanceUntil(pc, [&] { return Buffered(pc).ends_with("x"); });
  EXPECT_EQ(Buffered(pc), "sx");
}

TEST_F(WindowMenuTest, RestartNowStartsTheGameAfreshOnTheAdapterChosen) {
  std::unique_ptr<Host> host = MakeHost();
  std::optional<RestartRequested> restart;
  {
    Pc pc(*host, PcSettings{});
    const PcBinding binding(pc);
    pc.AdvanceBy(5000);
    PushKey(SDLK_F10);
    PushKey(SDLK_DOWN);
    PushKey(SDLK_RIGHT);  // EGA
    PushKey(SDLK_DOWN);
    PushKey(SDLK_RETURN);
    try {
      AdvanceUntil(pc, [] { return false; });
    } catch (const RestartRequested& requested) {
      restart = requested;
    }
  }
  ASSERT_TRUE(restart.has_value());
  EXPECT_EQ(restart->adapter, Adapter::kEga);
  // The same window takes the next machine from virtual time 0.
  Pc again(*host, PcSettings{.adapter = restart->adapter});
  const PcBinding binding(again);
  PushKey(SDLK_c, "c");
  AdvanceUntil(again, [&] { return !again.keyboard.keystrokes.empty(); });
  EXPECT_EQ(Buffered(again), "c");
}

// The host's own, from the window's surface, one 0x00RRGGBB word a pixel.
std::uint32_t ShownPixel(int x, int y) {
  SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(1));
  const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
  return reinterpret_cast<const std::uint32_t*>(row)[x] & 0x00FFFFFF;
}

TEST_F(WindowMenuTest, TheSoundCueShowsABarBesideThePictureWhileTheSpeakerSounds) {
  WindowHostSettings settings;
  settings.sound_cues = true;
  std::unique_ptr<Host> host = MakeHost(settings);
  Pc pc(*host, PcSettings{});
  const PcBinding binding(pc);
  SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(1));
  ASSERT_NE(surface, nullptr);
  // The bar stands in the left margin, from the bottom of the picture up.
  const int x = surface->w / 32;
  const int low = surface->h * 7 / 8;
  const int high = surface->h / 8;
  auto sound = [&](std::uint16_t hz) {
    pc.speaker_hz = hz;
    host->SpeakerChanged(pc);
  };
  sound(200);
  EXPECT_NE(ShownPixel(x, low), 0u);
  EXPECT_EQ(ShownPixel(x, high), 0u);
  sound(8000);  // a higher tone stands taller
  EXPECT_NE(ShownPixel(x, high), 0u);
  sound(0);
  EXPECT_EQ(ShownPixel(x, low), 0u);
  // The machine's own picture knows nothing of it.
  EXPECT_TRUE(std::ranges::all_of(pc.video.pixels, [](std::uint8_t number) { return number == 0; }));
}

// F9's message: a box at the bottom left of the window over the picture, in the window alone, until
// four seconds of the session have passed; the recording is in the player's folder.
TEST_F(WindowMenuTest, F9SaysWhatItDidInTheWindowForAFewSeconds) {
  std::unique_ptr<Host> host = MakeHost();
  Pc pc(*host, PcSettings{.current_directory = scratch_.path().string()});
  const PcBinding binding(pc);
  SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(1));
  ASSERT_NE(surface, nullptr);
  const int room = 8 * std::max(1, surface->h / 480);
  const int x = room + 1;
  const int y = surface->h - room - 1;
  ASSERT_EQ(ShownPixel(x, y), 0u);
  PushKey(SDLK_F9);
  AdvanceUntil(pc, [&] { return ShownPixel(x, y) != 0; });
  const std::uint64_t shown_us = pc.now_us;
  EXPECT_EQ(ShownPixel(x, y), 0x0000AAu);
  EXPECT_TRUE(std::filesystem::is_directory(scratch_.path() / "recordings"));
  EXPECT_TRUE(pc.keyboard.keystrokes.empty());
  EXPECT_TRUE(std::ranges::all_of(pc.video.pixels, [](std::uint8_t number) { return number == 0; }));
  pc.AdvanceBy(3'500'000);
  EXPECT_EQ(ShownPixel(x, y), 0x0000AAu);
  AdvanceUntil(pc, [&] { return ShownPixel(x, y) == 0; });
  EXPECT_EQ(ShownPixel(x, y), 0u);
  EXPECT_GE(pc.now_us - shown_us, 4'000'000u);
}

// A pad's Guide button opens the menu and closes it; its d-pad and south button drive it.
TEST_F(WindowMenuTest, APadOpensDrivesAndClosesTheMenu) {
  SDL_InitSubSystem(SDL_INIT_JOYSTICK);
  testing::VirtualPad pad;
  std::unique_ptr<Host> host = MakeHost();
  Pc pc(*host, PcSettings{});
  const PcBinding binding(pc);
  pc.AdvanceBy(20'000);
  // The pad is pressed from beside the host, as a player would, while the host waits in the menu.
  std::atomic<bool> done = false;
  std::thread player([&] {
    auto tap = [&](SDL_GameControllerButton button) {
      pad.Button(button, true);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      pad.Button(button, false);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    };
    tap(SDL_CONTROLLER_BUTTON_GUIDE);
    tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);  // the machine: 486
    tap(SDL_CONTROLLER_BUTTON_A);           // and once more: Pentium
    tap(SDL_CONTROLLER_BUTTON_GUIDE);
    done = true;
  });
  while (!done) pc.AdvanceBy(5000);
  player.join();
  pc.AdvanceBy(20'000);
  EXPECT_EQ(pc.settings.machine, Machine::kPentium);
  EXPECT_TRUE(pc.keyboard.keystrokes.empty()) << Buffered(pc);
}

}  // namespace
}  // namespace zoomling
