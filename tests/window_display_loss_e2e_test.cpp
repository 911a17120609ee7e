// The built game in a window on an Xvfb display of its own: what the desktop sees of the window,
// and a display that goes away while it plays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/game_run.h"
#include "tests/support/xvfb_display.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zoomling::testing {
namespace {

constexpr char kAppId[] = "io.github.zoomling.zoomling";
constexpr long kIconSide_px = 64;

class WindowOnXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server_.started()) GTEST_SKIP() << "no Xvfb";
    display_ = server_.name();
    // The server's socket is there a moment before the server answers on it: the game would
    // find no display. (The server runs with -noreset, so this first client leaving does not
    // reset it under the game.)
    Display* answered = nullptr;
    for (int attempt = 0; attempt < 100 && answered == nullptr; ++attempt) {
      answered = XOpenDisplay(display_.c_str());
      if (answered == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(answered, nullptr) << "Xvfb does not answer on " << display_;
    XCloseDisplay(answered);
  }

  void StopServer() { server_.Stop(); }

  XvfbDisplay server_;
  std::string display_;
};

// The game's window, once it is there: the display's one top-level window that names a class
// (the name itself SDL sets as UTF-8, which the plain Xlib calls do not read).
std::optional<Window> FindGameWindow(Display* x) {
  for (int wait = 0; wait < 100; ++wait) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::optional<Window> found;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) != 0) {
      for (unsigned int i = 0; i < count && !found; ++i) {
        XClassHint hint{};
        if (XGetClassHint(x, children[i], &hint) == 0) continue;
        found = children[i];
        XFree(hint.res_name);
        XFree(hint.res_class);
      }
      if (children != nullptr) XFree(children);
    }
    if (found) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

// Taskbars match the window to the desktop entry by its class and show its icon: the class is the
// desktop ID (the entry's StartupWMClass), the icon the emblem drawn at build time.
TEST_F(WindowOnXvfb, TheWindowsClassIsTheDesktopIdAndItsIconTheEmblem) {
  auto run = std::async(std::launch::async, [&] {
    return RunGame({.environment = {{"ZOOMLING_HOST", "window"}, {"DISPLAY", display_}, {"SDL_AUDIODRIVER", "dummy"}},
                    .wall_limit_s = 30});
  });
  Display* x = XOpenDisplay(display_.c_str());
  ASSERT_NE(x, nullptr);
  const std::optional<Window> window = FindGameWindow(x);
  ASSERT_TRUE(window.has_value()) << "no window with a class";
  XClassHint hint{};
  ASSERT_NE(XGetClassHint(x, *window, &hint), 0);
  EXPECT_STREQ(hint.res_name, kAppId);
  EXPECT_STREQ(hint.res_class, kAppId);
  XFree(hint.res_name);
  XFree(hint.res_class);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  // The icon is set a moment after the window is made with its class.
  for (int attempt = 0; attempt < 100 && items != 2; ++attempt) {
    if (data != nullptr) XFree(data);
    data = nullptr;
    ASSERT_EQ(XGetWindowProperty(x, *window, XInternAtom(x, "_NET_WM_ICON", False), 0, 2, False, XA_CARDINAL, &type,
                                 &format, &items, &left, &data),
              Success);
    if (items != 2) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(items, 2u) << "the window has no icon";
  const long* side = reinterpret_cast<const long*>(data);
  EXPECT_EQ(side[0], kIconSide_px);
  EXPECT_EQ(side[1], kIconSide_px);
  // Then a 32-bit ARGB pixel for each, counted in the protocol's four bytes.
  EXPECT_EQ(left, static_cast<unsigned long>(kIconSide_px * kIconSide_px * 4));
  XFree(data);
  XCloseDisplay(x);
  // The run ends with the display, with whichever status the moment gives (the test that follows
  // looks at that).
  StopServer();
  run.get();
}

TEST_F(WindowOnXvfb, ALostDisplayEndsTheRunWithItsOwnStatusAndKeepsTheRecordingAndTheTrace) {
  auto run = std::async(std::launch::async, [&] {
    return RunGame({.environment = {{"ZOOMLING_HOST", "window"},
                                    {"ZOOMLING_RECORD", "session.txt"},
                                    {"DISPLAY", display_},
                                    {"SDL_AUDIODRIVER", "dummy"}},
                    .wall_limit_s = 30});
  });
  // The game is well into its logo after a second and a half of wall time.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  StopServer();
  const GameRunResult result = run.get();
  EXPECT_EQ(result.exit_status, 6) << result.stderr_text;
  EXPECT_NE(result.stderr_text.find("window: the connection to the display was lost; the run ends"), std::string::npos)
      << result.stderr_text;
  EXPECT_NE(result.ReadFile("session.txt").find("0 clock "), std::string::npos) << "the recording is kept";
  EXPECT_TRUE(result.ReadFile("trace.txt").ends_with(" exit 6\n")) << result.ReadFile("trace.txt");
  for (const auto& entry : std::filesystem::directory_iterator(result.directory)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path() << " left behind";
  }
}

}  // namespace
}  // namespace zoomling::testing
