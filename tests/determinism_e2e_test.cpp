// A run is a function of its start clock and keystrokes: the same script twice gives the same
// trace, shots, screen dumps and sound, byte for byte.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/game_run.h"

namespace zoomling::testing {
namespace {

constexpr char kEventfulScript[] =
    "0 clock 09:41:07.33\n"
    "1500 key x\n"
    "7000 shot a.png\n"
    "9000 key Up Up Right\n"
    "9500 key PgUp\n"
    "10000 key F8\n"
    "12000 shot b.png\n"
    "14000 key F8 Home Ins\n"
    "16000 key p\n"
    "18000 shot c.png\n"
    "20000 key ?\n"
    "21000 screen help.txt\n"
    "21500 shot help.png\n"
    "22000 key PgDn Esc\n"
    "30000 shot d.png\n"
    "30500 key Esc\n"
    "40000 screen goodbye.txt\n"
    "41000 key Enter\n";

// On every machine; the machines' timelines differ from each other.
TEST(Determinism, OneScriptTwiceGivesByteIdenticalOutputs) {
  std::set<std::string> traces;
  for (const char* machine : {"286", "386", "486", "pentium"}) {
    SCOPED_TRACE(machine);
    const GameRunOptions options{.script = std::string("0 machine ") + machine + "\n" + kEventfulScript,
                                 .record_wav = true};
    const GameRunResult first = RunGame(options);
    const GameRunResult second = RunGame(options);
    ASSERT_EQ(first.exit_status, 0) << first.stderr_text;
    EXPECT_EQ(second.exit_status, 0) << second.stderr_text;
    EXPECT_GT(first.trace.size(), 100u);
    for (const char* file : {"trace.txt", "a.png", "b.png", "c.png", "d.png", "help.png", "help.txt", "goodbye.txt",
                             "run.wav", "zom.bat"}) {
      ASSERT_TRUE(first.HasFile(file)) << file;
      EXPECT_EQ(first.ReadFile(file), second.ReadFile(file)) << file;
    }
    traces.insert(first.ReadFile("trace.txt"));
  }
  EXPECT_EQ(traces.size(), 4u);
}

}  // namespace
}  // namespace zoomling::testing
