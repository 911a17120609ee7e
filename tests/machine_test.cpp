// The machine profiles and what the services cost on them.
#include "shell/platform/machine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/platform/arithmetic.h"
#include "shell/platform/clock.h"
#include "shell/platform/console.h"
#include "shell/platform/graphics.h"
#include "shell/platform/keyboard.h"
#include "shell/platform/pc.h"
#include "shell/platform/speaker.h"
#include "tests/support/test_machine.h"

namespace zoomling {
namespace {

constexpr Machine kSlowestFirst[] = {Machine::k286, Machine::k386, Machine::k486, Machine::kPentium};

TEST(Machine, NamesAreThoseOfTheVariableAndTheScript) {
  for (const Machine machine : kSlowestFirst) EXPECT_EQ(ParseMachineName(MachineName(machine)), machine);
  EXPECT_EQ(ParseMachineName("pentium"), Machine::kPentium);
  for (const char* unknown : {"", "8086", "Pentium", "386sx", " 386"})
    EXPECT_FALSE(ParseMachineName(unknown)) << unknown;
  EXPECT_EQ(kDefaultMachine, Machine::k386);
}

// Virtual time a piece of work takes on a fresh machine in graphics mode, repeated so that the
// figures stand well above a microsecond.
std::uint64_t Elapsed_us(Machine machine, const std::function<void()>& work, int repeats = 50) {
  testing::TestMachine on(Adapter::kVga, true, machine);
  const std::uint64_t start_us = on.pc.now_us;
  for (int i = 0; i < repeats; ++i) work();
  return on.pc.now_us - start_us;
}

// Each machine is faster than the one before at every kind of work, but for the Pentium's pixels:
// its PCI card reads video memory more slowly than the 486's local-bus card, and a line, a circle,
// a stroked character or a flood fill reads a byte for every pixel.
TEST(Machine, EveryKindOfWorkTakesLessTimeOnAFasterMachine) {
  struct Case {
    const char* what;
    std::function<void()> work;
    bool reads_video_memory = false;
  };
  const Case cases[] = {
      {"poll", [] { KeyPressed(); }},
      {"Delay(0)", [] { Delay(0); }},
      {"tick count", [] { BiosTickCount(); }},
      {"line", [] { Line(0, 0, 300, 100); }, true},
      {"circle", [] { Circle(320, 240, 50); }, true},
      {"bar", [] { Bar(0, 0, 200, 100); }},
      {"flood fill", [] { FloodFill(320, 240, 15); }, true},
      {"stroked text", [] { SetTextStyle(kSansSerifFont, kHorizDir, 4), OutTextXY(10, 10, "Zoomling"); }, true},
      {"palette", [] { SetRGBPalette(1, 10, 20, 30); }},
      {"mode set", [] { SetGraphMode(ThePc().video.mode.mode); }},
      {"tone", [] { Sound(440), NoSound(); }},
      {"arithmetic",
       [] {
         Compute({.additions = 4,
                  .multiplications = 2,
                  .divisions = 1,
                  .square_roots = 1,
                  .comparisons = 2,
                  .conversions = 2});
       }},
  };
  for (const Case& c : cases) {
    std::vector<std::uint64_t> elapsed_us;
    for (const Machine machine : kSlowestFirst) elapsed_us.push_back(Elapsed_us(machine, c.work));
    EXPECT_GT(elapsed_us.back(), 0u) << c.what;
    for (std::size_t faster = 1; faster < elapsed_us.size(); ++faster) {
      if (c.reads_video_memory && kSlowestFirst[faster] == Machine::kPentium) {
        EXPECT_GT(elapsed_us[faster], elapsed_us[faster - 1]) << c.what << ": the PCI card's reads";
        EXPECT_LT(elapsed_us[faster], elapsed_us[1]) << c.what << ": still faster than the 386";
        continue;
      }
      EXPECT_LT(elapsed_us[faster], elapsed_us[faster - 1]) << c.what << " on " << MachineName(kSlowestFirst[faster]);
    }
  }
}

// A drawing costs a call and then its pixels or bytes; arithmetic costs its operations.
TEST(Machine, MoreWorkOfAKindTakesLonger) {
  struct Case {
    const char* what;
    std::function<void()> less, more;
  };
  const Case cases[] = {
      {"line", [] { Line(0, 0, 10, 0); }, [] { Line(0, 0, 400, 0); }},
      {"circle", [] { Circle(320, 240, 5); }, [] { Circle(320, 240, 100); }},
      {"bar", [] { Bar(0, 0, 20, 20); }, [] { Bar(0, 0, 400, 400); }},
      {"flood fill",
       [] {
         SetColor(15), Circle(320, 240, 10);
         FloodFill(320, 240, 15);
       },
       [] {
         SetColor(15), Circle(320, 240, 100);
         FloodFill(320, 240, 15);
       }},
      {"text", [] { OutTextXY(0, 0, "Z"); }, [] { OutTextXY(0, 0, "Zoomling!!!"); }},
      {"console", [] { Write("z"); }, [] { Write("Zoomling, (C) Quasar Games 1995"); }},
      {"arithmetic", [] { Compute({.additions = 1}); }, [] { Compute({.additions = 1, .square_roots = 1}); }},
      {"compared and converted", [] { Compute({.comparisons = 1}); },
       [] { Compute({.comparisons = 1, .conversions = 1}); }},
  };
  for (const Case& c : cases) {
    EXPECT_LT(Elapsed_us(kDefaultMachine, c.less), Elapsed_us(kDefaultMachine, c.more)) << c.what;
  }
}

// A Pentium's poll takes less than a microsecond: the fractions add up instead of being lost or
// rounded up, and a Delay still waits exactly its milliseconds.
TEST(Machine, FractionsOfAMicrosecondAddUp) {
  const std::uint64_t thousand_us = Elapsed_us(
      Machine::kPentium, [] { KeyPressed(); }, 1000);
  const std::uint64_t two_thousand_us = Elapsed_us(
      Machine::kPentium, [] { KeyPressed(); }, 2000);
  EXPECT_GT(thousand_us, 0u);
  EXPECT_LT(thousand_us, 1000u) << "under a microsecond each";
  EXPECT_NEAR(static_cast<double>(two_thousand_us), 2.0 * static_cast<double>(thousand_us), 1.0);
  EXPECT_EQ(Elapsed_us(
                Machine::kPentium,
                [] {
                  KeyPressed();
                  Delay(5);
                },
                100),
            Elapsed_us(
                Machine::kPentium, [] { KeyPressed(); }, 100) +
                500000u);
}

}  // namespace
}  // namespace zoomling
