// Game pads in the window host, as SDL's virtual pads on its stand-in video driver: each control's
// keystrokes in the buffer and the recording, a held direction's repeat, pads that come and go.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "hosts/input/key_names.h"
#include "hosts/input/pad_map.h"
#include "hosts/pacing/wall_clock_pacer.h"
#include "hosts/window/window_host.h"
#include "shell/platform/graphics.h"
#include "shell/platform/pc.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_directory.h"
#include "tests/window_test_input.h"

namespace zoomling {
namespace {

using testing::VirtualPad;

class WindowGamepadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ZOOMLING_TEST_DUMMY_VIDEO", "1", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The stand-in window never has the keyboard focus, without which SDL keeps pads quiet.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
  }
};

// A machine on a window host, in a graphics mode.
struct PadRun {
  explicit PadRun(const std::string& record_path = "") : host(Open(record_path)), pc(*host, PcSettings{}), binding(pc) {
    std::int16_t driver = 0;
    std::int16_t mode = 0;
    InitGraph(driver, mode, "");
  }

  static std::unique_ptr<Host> Open(const std::string& record_path) {
    WindowHostSettings settings;
    settings.record_path = record_path;
    std::unique_ptr<Host> host = MakeWindowHost(settings);
    if (!host) throw std::runtime_error("no window host");
    return host;
  }

  // The names of the keystrokes waiting, which are taken out of the buffer.
  std::vector<std::string> Take() {
    std::vector<std::string> names;
    for (const Keystroke keystroke : pc.keyboard.keystrokes) names.push_back(NameOfKeystroke(keystroke));
    pc.keyboard.keystrokes.clear();
    return names;
  }

  // Lets the host look at the pads: one that lags behind the wall clock looks only once in 4 ms,
  // and a change undone before it looks is, to SDL, no change.
  void Settle() {
    SDL_Delay(5);
    pc.AdvanceBy(20'000);
  }

  std::unique_ptr<Host> host;
  Pc pc;
  PcBinding binding;
};

using KeyNames = std::vector<std::string>;

TEST_F(WindowGamepadTest, EachButtonAndDirectionGivesItsKeystrokes) {
  // Plugged in before the game starts.
  SDL_InitSubSystem(SDL_INIT_JOYSTICK);
  VirtualPad pad;
  const testing::ScratchDirectory scratch;
  const std::string record = scratch.PathOf("session.txt");
  PadRun run(record);
  ASSERT_TRUE(run.pc.video.graphics_mode);
  run.Settle();

  const std::vector<std::pair<SDL_GameControllerButton, std::string>> buttons = {
      {SDL_CONTROLLER_BUTTON_A, "Ins"},          {SDL_CONTROLLER_BUTTON_X, "Del"},
      {SDL_CONTROLLER_BUTTON_B, "Esc"},          {SDL_CONTROLLER_BUTTON_Y, "?"},
      {SDL_CONTROLLER_BUTTON_START, "Esc"},      {SDL_CONTROLLER_BUTTON_BACK, "s"},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "["}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "]"},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, "Up"},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "Down"},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "Left"}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "Right"},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, ""},  // Guide opens the host's menu (window_menu_test)
  };
  for (const auto& [button, name] : buttons) {
    pad.Button(button, true);
    run.Settle();
    pad.Button(button, false);
    run.Settle();
    EXPECT_EQ(run.Take(), name.empty() ? KeyNames{} : KeyNames{name}) << SDL_GameControllerGetStringForButton(button);
  }

  const std::vector<std::pair<SDL_GameControllerAxis, std::string>> triggers = {
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, ","}, {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, "."}};
  for (const auto& [axis, name] : triggers) {
    pad.Axis(axis, SDL_JOYSTICK_AXIS_MAX);
    run.Settle();
    pad.Axis(axis, SDL_JOYSTICK_AXIS_MIN);
    run.Settle();
    EXPECT_EQ(run.Take(), KeyNames{name}) << SDL_GameControllerGetStringForAxis(axis);
  }

  struct Diagonal {
    SDL_GameControllerButton vertical;
    SDL_GameControllerButton horizontal;
    std::string name;
  };
  const Diagonal diagonals[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_LEFT, "Home"},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "PgUp"},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT, "End"},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "PgDn"},
  };
  for (const Diagonal& diagonal : diagonals) {
    // Both buttons land in one update, as a thumb rolled onto a corner would do it in one report.
    pad.Button(diagonal.vertical, true);
    pad.Button(diagonal.horizontal, true);
    run.Settle();
    pad.Button(diagonal.vertical, false);
    pad.Button(diagonal.horizontal, false);
    run.Settle();
    EXPECT_EQ(run.Take(), KeyNames{diagonal.name}) << "no straight thruster on the way in or out";
  }

  struct StickPush {
    Sint16 x;
    Sint16 y;
    std::string name;
  };
  constexpr Sint16 kFull = SDL_JOYSTICK_AXIS_MAX;
  constexpr Sint16 kLeast = -SDL_JOYSTICK_AXIS_MAX;
  const StickPush pushes[] = {
      {0, kLeast, "Up"},      {kFull, kLeast, "PgUp"},  {kFull, 0, "Right"},
      {kFull, kFull, "PgDn"}, {0, kFull, "Down"},       {kLeast, kFull, "End"},
      {kLeast, 0, "Left"},    {kLeast, kLeast, "Home"}, {kFull / 4, 0, ""},
  };
  for (const StickPush& push : pushes) {
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, push.x);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, push.y);
    run.Settle();
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    run.Settle();
    EXPECT_EQ(run.Take(), push.name.empty() ? KeyNames{} : KeyNames{push.name}) << push.x << ", " << push.y;
  }

  // On the text screen the d-pad's up and down turn the help's pages.
  RestoreCrtMode();
  ASSERT_FALSE(run.pc.video.graphics_mode);
  for (const auto& [button, name] :
       {std::pair{SDL_CONTROLLER_BUTTON_DPAD_DOWN, "PgDn"}, std::pair{SDL_CONTROLLER_BUTTON_DPAD_UP, "PgUp"},
        std::pair{SDL_CONTROLLER_BUTTON_DPAD_LEFT, "Left"}}) {
    pad.Button(button, true);
    run.Settle();
    pad.Button(button, false);
    run.Settle();
    EXPECT_EQ(run.Take(), KeyNames{name});
  }

  run.host->Finish(run.pc, 0);
  const std::string text = testing::ReadWholeFile(record);
  for (const char* line : {" key Ins\n", " key ?\n", " key ,\n", " key Home\n", " key PgDn\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << "the recording lacks" << line;
  }
}

TEST_F(WindowGamepadTest, AHeldDirectionRepeatsUntilReleased) {
  PadRun run;
  run.Settle();
  // Plugged in while the game runs.
  VirtualPad pad;
  run.Settle();

  const std::int64_t press_wall_us = WallClock_us();
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  KeyNames held;
  // In steps that the buffer of 15 holds at thirty repeats a second.
  for (int step = 0; step < 10; ++step) {
    run.pc.AdvanceBy(100'000);
    for (const std::string& name : run.Take()) held.push_back(name);
  }
  const std::int64_t held_us = WallClock_us() - press_wall_us;
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  run.Settle();
  run.Take();

  EXPECT_EQ(held, KeyNames(held.size(), "Right"));
  // The press, then repeats from the delay on: a host that wakes late loses a few, never gains.
  const auto most = static_cast<std::size_t>(1 + (held_us - kRepeatDelay_us) / kRepeatPeriod_us + 1);
  EXPECT_GE(held.size(), 3u);
  EXPECT_LE(held.size(), most);

  run.pc.AdvanceBy(2 * kRepeatDelay_us);
  EXPECT_EQ(run.Take(), KeyNames{}) << "a released direction stops repeating";
}

TEST_F(WindowGamepadTest, ATapBetweenTwoLooksCounts) {
  PadRun run;
  VirtualPad pad;
  run.Settle();
  for (const auto button : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_DPAD_UP}) {
    for (const Uint32 type : {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP}) {
      SDL_Event event{};
      event.type = type;
      event.cbutton.which = pad.instance();
      event.cbutton.button = static_cast<Uint8>(button);
      event.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      SDL_PushEvent(&event);
    }
  }
  run.Settle();
  EXPECT_EQ(run.Take(), (KeyNames{"Ins", "Up"}));
  run.pc.AdvanceBy(kRepeatDelay_us + 2 * kRepeatPeriod_us);
  EXPECT_EQ(run.Take(), KeyNames{}) << "a tapped direction does not repeat";
}

TEST_F(WindowGamepadTest, PadsAllActAndAnUnpluggedOneStopsAtOnce) {
  PadRun run;
  VirtualPad first;
  VirtualPad second;
  run.Settle();

  first.Button(SDL_CONTROLLER_BUTTON_A, true);
  run.Settle();
  second.Button(SDL_CONTROLLER_BUTTON_Y, true);
  run.Settle();
  EXPECT_EQ(run.Take(), (KeyNames{"Ins", "?"}));

  // A host that a busy computer makes lag behind the wall clock looks at the pads less often and
  // loses repeats, never gains one: it is given looks until a key has repeated, for far longer
  // than an idle computer needs.
  auto count = [](const KeyNames& names, const char* name) { return std::count(names.begin(), names.end(), name); };
  auto look_until_repeated = [&run, &count](const char* name, KeyNames& taken) {
    for (int look = 0; look < 200 && count(taken, name) < 2; ++look) {
      run.Settle();
      for (const std::string& key : run.Take()) taken.push_back(key);
    }
  };

  // Both held: both repeat.
  first.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  second.Axis(SDL_CONTROLLER_AXIS_LEFTY, SDL_JOYSTICK_AXIS_MAX);
  run.pc.AdvanceBy(kRepeatDelay_us + 5 * kRepeatPeriod_us);
  KeyNames both = run.Take();
  look_until_repeated("Left", both);
  look_until_repeated("Down", both);
  EXPECT_GE(count(both, "Left"), 2) << both.size();
  EXPECT_GE(count(both, "Down"), 2) << both.size();

  // Unplugged while held: the first pad falls silent, the second goes on.
  first.Unplug();
  run.Settle();
  run.Take();
  run.pc.AdvanceBy(10 * kRepeatPeriod_us);
  KeyNames after = run.Take();
  look_until_repeated("Down", after);
  EXPECT_EQ(count(after, "Left"), 0);
  EXPECT_GE(count(after, "Down"), 2);

  // A pad plugged in again acts as a new one.
  VirtualPad again;
  run.Settle();
  again.Button(SDL_CONTROLLER_BUTTON_X, true);
  run.Settle();
  const KeyNames plugged = run.Take();
  EXPECT_EQ(std::count(plugged.begin(), plugged.end(), "Del"), 1);
}

}  // namespace
}  // namespace zoomling
