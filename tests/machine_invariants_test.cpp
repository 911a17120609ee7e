// A machine whose state breaks an invariant stops with an internal error instead of losing a key
// or showing memory beyond its tables.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "shell/platform/console.h"
#include "shell/platform/keyboard.h"
#include "shell/platform/screen_image.h"
#include "tests/support/test_machine.h"

namespace zoomling::testing {
namespace {

// Damages one piece of a working machine's state at a time and expects the next service that
// relies on it to throw. Each table row pairs the damage with the call that must notice it.
TEST(MachineInvariants, ABrokenInvariantEndsTheRunAsAnInternalError) {
  struct Case {
    std::string what;
    std::function<void(Pc&)> break_it;
    // Console and keyboard calls ignore this argument and work on the machine currently alive;
    // only ComposeScreen is handed it.
    std::function<void(const Pc&)> notice;
  };
  // Every value lies just one step outside its limit, such as row 0 where rows start at 1, so an
  // off-by-one check fails here.
  const Case cases[] = {
      {"sixteen keys in the buffer", [](Pc& pc) { pc.keyboard.keystrokes.resize(kKeyboardBufferSize + 1); },
       [](const Pc&) { KeyPressed(); }},
      {"the cursor beyond column 80", [](Pc& pc) { pc.text.cursor_column = kTextColumns + 1; },
       [](const Pc&) { Write("x"); }},
      {"the cursor above row 1", [](Pc& pc) { pc.text.cursor_row = 0; }, [](const Pc&) { Write("x"); }},
      {"a palette entry beyond the colour registers", [](Pc& pc) { pc.video.palette_map[3] = kColorRegisters; },
       [](const Pc& pc) { ComposeScreen(pc, pc.now_us); }},
      {"a frame buffer cut short", [](Pc& pc) { pc.video.pixels.pop_back(); },
       [](const Pc& pc) { ComposeScreen(pc, pc.now_us); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew per case, so earlier damage cannot cause a later throw.
    TestMachine machine;
    // Proves the call succeeds on intact state, which pins the later throw on the damage.
    EXPECT_NO_THROW(c.notice(machine.pc)) << "before it is broken";
    c.break_it(machine.pc);
    EXPECT_THROW(c.notice(machine.pc), std::logic_error);
  }
}

}  // namespace
}  // namespace zoomling::testing
