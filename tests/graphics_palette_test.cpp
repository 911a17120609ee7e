// Start-up, modes and the palette: what InitGraph detects, what SetGraphMode restores, and which
// palette calls take effect.

#include <gtest/gtest.h>

#include "shell/platform/graphics.h"
#include "tests/support/test_machine.h"

namespace zoomling::testing {
namespace {

// Checks graphics start-up, mode changes, the palette and the retrace wait by calling the free
// graphics functions and then reading the test machine's state. A TestMachine must exist before
// the calls, which act on the one made last; by default it is a VGA already in graphics mode, and
// passing false leaves it in text mode. Screen, palette, drawing state and clock are read from
// machine.pc, while machine.host counts the modes entered. A failing call leaves a code that
// GraphResult hands out and clears, so the order of calls and reads matters.
TEST(GraphicsModes, EachAdapterOffersItsMode) {
  struct Case {
    Adapter adapter;
    std::int16_t driver, mode;
    int max_x, max_y, max_color;
  };
  // Two adapters can share a driver and differ in mode: kCga and kCga4 both report kCgaDriver, but
  // mode 4 is 640 x 200 in 2 colours and mode 1 is 320 x 200 in 4. The limits are the last valid
  // values, so 480 rows give 479 and 16 colours give 15.
  const Case cases[] = {
      {Adapter::kVga, kVgaDriver, 2, 639, 479, 15},      {Adapter::kEga, kEgaDriver, 1, 639, 349, 15},
      {Adapter::kCga, kCgaDriver, 4, 639, 199, 1},       {Adapter::kCga4, kCgaDriver, 1, 319, 199, 3},
      {Adapter::kHerc, kHercMonoDriver, 0, 719, 347, 1}, {Adapter::kAtt, kAtt400Driver, 5, 639, 399, 1},
      {Adapter::kPc3270, kPc3270Driver, 0, 719, 349, 1},
  };
  for (const Case& c : cases) {
    TestMachine machine(c.adapter, false);
    // InitGraph takes both by reference: kDetect asks it to look for the adapter, and the driver
    // and mode it chose come back in the same variables.
    std::int16_t driver = kDetect, mode = 0;
    InitGraph(driver, mode, "");
    EXPECT_EQ(GraphResult(), kGrOk);
    EXPECT_EQ(driver, c.driver);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(GetMaxX(), c.max_x);
    EXPECT_EQ(GetMaxY(), c.max_y);
    EXPECT_EQ(GetMaxColor(), c.max_color);
    EXPECT_TRUE(machine.pc.video.graphics_mode);
    EXPECT_EQ(machine.host.modes_entered, 1);
  }
}

TEST(GraphicsModes, AdapterNames) {
  EXPECT_EQ(ParseAdapterName("cga4"), Adapter::kCga4);
  EXPECT_EQ(ParseAdapterName("pc3270"), Adapter::kPc3270);
  EXPECT_EQ(ParseAdapterName("none"), Adapter::kNone);
  // Names match in lower case alone, and an unknown name gives nullopt. That differs from "none",
  // which is a valid name for an adapter that has no mode.
  EXPECT_EQ(ParseAdapterName("VGA"), std::nullopt);
  EXPECT_EQ(ParseAdapterName(""), std::nullopt);
  EXPECT_EQ(ModeOf(Adapter::kNone), std::nullopt);
}

TEST(GraphicsModes, FailuresAreReportedOnceWithAMessage) {
  TestMachine machine(Adapter::kNone, false);
  std::int16_t driver = kDetect, mode = 0;
  InitGraph(driver, mode, "");
  EXPECT_EQ(GraphResult(), kGrNotDetected);
  EXPECT_EQ(GraphResult(), kGrOk) << "reading the result clears it";
  EXPECT_FALSE(machine.pc.video.graphics_mode);
  EXPECT_EQ(machine.host.modes_entered, 0);
  for (const int code : {kGrNoInitGraph, kGrNotDetected, kGrInvalidDriver, kGrInvalidMode, kGrError, kGrInvalidFont}) {
    EXPECT_FALSE(GraphErrorMsg(code).empty());
    EXPECT_NE(GraphErrorMsg(code), GraphErrorMsg(kGrOk));
  }
  // The failed InitGraph above left graphics closed, so a mode number that would suit a VGA is
  // refused for want of a start, not as a bad mode.
  SetGraphMode(2);
  EXPECT_EQ(GraphResult(), kGrNoInitGraph);

  // The first machine is still alive here, yet the calls below reach this newer one.
  TestMachine vga(Adapter::kVga, false);
  // A known driver that doesn't match the adapter counts as not detected, while a number that is
  // no driver at all is invalid.
  std::int16_t wrong_driver = kEgaDriver, any_mode = 1;
  InitGraph(wrong_driver, any_mode, "");
  EXPECT_EQ(GraphResult(), kGrNotDetected);
  std::int16_t unknown_driver = 42;
  InitGraph(unknown_driver, any_mode, "");
  EXPECT_EQ(GraphResult(), kGrInvalidDriver);
  InitGraph(driver, mode, "");
  ASSERT_EQ(GraphResult(), kGrOk);
  SetGraphMode(7);
  EXPECT_EQ(GraphResult(), kGrInvalidMode);
  // The one mode entered comes from the successful InitGraph; the refused drivers and mode 7 must
  // not touch the display.
  EXPECT_EQ(vga.host.modes_entered, 1);
}

TEST(GraphicsModes, TextModeClearsTheScreenAndCloseGraphEndsGraphics) {
  TestMachine machine;
  // Leaves a mark in a cell, the cursor and the attribute, to tell what RestoreCrtMode resets from
  // what it keeps.
  machine.pc.text.cells[5] = {'x', 0x4E};
  machine.pc.text.cursor_column = 30;
  machine.pc.text.attribute = 0x1F;
  RestoreCrtMode();
  EXPECT_FALSE(machine.pc.video.graphics_mode);
  EXPECT_EQ(machine.pc.text.cells[5].character, ' ');
  EXPECT_EQ(machine.pc.text.cells[5].attribute, 0x07);
  EXPECT_EQ(machine.pc.text.cursor_column, 1);
  EXPECT_EQ(machine.pc.text.attribute, 0x1F) << "the console's colours stay";
  // The machine's own start in graphics was the first mode entered and the return to text is the
  // second.
  EXPECT_EQ(machine.host.modes_entered, 2);
  // RestoreCrtMode leaves graphics initialised, so SetGraphMode can go back; after CloseGraph the
  // same call fails until InitGraph runs again.
  SetGraphMode(2);
  EXPECT_EQ(GraphResult(), kGrOk);
  EXPECT_TRUE(machine.pc.video.graphics_mode);
  CloseGraph();
  EXPECT_FALSE(machine.pc.video.graphics_mode);
  SetGraphMode(2);
  EXPECT_EQ(GraphResult(), kGrNoInitGraph);
  EXPECT_FALSE(machine.pc.video.graphics_mode);
}

TEST(GraphicsModes, EveryBuiltInDriverAndFontRegisters) {
  TestMachine machine(Adapter::kVga, false);
  for (const BgiDriver driver :
       {BgiDriver::kCga, BgiDriver::kEgaVga, BgiDriver::kHerc, BgiDriver::kAtt, BgiDriver::kPc3270}) {
    // Zero or more means registered, and this works before a graphics mode is set.
    EXPECT_GE(RegisterBGIdriver(driver), 0);
  }
  for (const BgiFont font : {BgiFont::kTriplex, BgiFont::kSmall, BgiFont::kSansSerif, BgiFont::kGothic}) {
    EXPECT_GE(RegisterBGIfont(font), 0);
  }
}

TEST(GraphicsPalette, ModeStartsWithTheEgaColours) {
  TestMachine machine;
  // A pixel's colour number picks an entry here, and the entry picks one of the colour registers.
  // Colour 6 goes to register 20 and colours 8 to 15 to registers 56 to 63; the rest use the
  // register of their own number.
  const std::array<std::uint8_t, 16> map = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  EXPECT_EQ(machine.pc.video.palette_map, map);
  const auto& registers = machine.pc.video.color_registers;
  EXPECT_EQ(registers[0], (Rgb6{0, 0, 0}));
  EXPECT_EQ(registers[1], (Rgb6{0, 0, 42}));
  EXPECT_EQ(registers[4], (Rgb6{42, 0, 0}));
  EXPECT_EQ(registers[7], (Rgb6{42, 42, 42}));
  EXPECT_EQ(registers[20], (Rgb6{42, 21, 0})) << "brown";
  EXPECT_EQ(registers[56], (Rgb6{21, 21, 21}));
  EXPECT_EQ(registers[62], (Rgb6{63, 63, 21})) << "yellow";
  EXPECT_EQ(registers[63], (Rgb6{63, 63, 63}));
  EXPECT_EQ(GetColor(), 15);
}

TEST(GraphicsPalette, SetPaletteIgnoresEntriesAndRegistersOutOfRange) {
  struct Case {
    int entry, color_register;
    int changed_entry;  // -1: nothing changes
    int shown_register;
  };
  // An entry outside 0 to 15 or a negative register changes nothing. A register above 63 keeps its
  // low six bits: 64 becomes 0 and 100 becomes 36.
  const Case cases[] = {{1, 30, 1, 30}, {15, 0, 15, 0}, {16, 5, -1, 0}, {-1, 5, -1, 0},
                        {3, -1, -1, 0}, {4, 64, 4, 0},  {4, 100, 4, 36}};
  for (const Case& c : cases) {
    TestMachine machine;
    auto expected = machine.pc.video.palette_map;
    // The -1 marker must not reach the index, where the cast would turn it into a huge number.
    if (c.changed_entry >= 0)
      expected[static_cast<std::size_t>(c.changed_entry)] = static_cast<std::uint8_t>(c.shown_register);
    SetPalette(c.entry, c.color_register);
    EXPECT_EQ(machine.pc.video.palette_map, expected) << c.entry << " " << c.color_register;
  }
}

TEST(GraphicsPalette, SetRgbPaletteKeepsSixBitsAndIgnoresUnknownRegisters) {
  TestMachine machine;
  const auto before = machine.pc.video.color_registers;
  // Unlike SetPalette, which wraps large registers, this drops the whole call when the register is
  // outside 0 to 63.
  SetRGBPalette(64, 1, 2, 3);
  SetRGBPalette(-1, 1, 2, 3);
  EXPECT_EQ(machine.pc.video.color_registers, before);
  // Each part keeps its low six bits, so 64 becomes 0 and 65 becomes 1; below, -1 has those bits
  // all set and becomes 63.
  SetRGBPalette(0, 63, 64, 65);
  EXPECT_EQ(machine.pc.video.color_registers[0], (Rgb6{63, 0, 1}));
  SetRGBPalette(63, -1, 10, 20);
  EXPECT_EQ(machine.pc.video.color_registers[63], (Rgb6{63, 10, 20}));
}

TEST(GraphicsPalette, ChangesShowWithoutRedrawing) {
  TestMachine machine;
  Line(0, 0, 10, 0);
  const auto pixels = machine.pc.video.pixels;
  const std::uint64_t generation = machine.pc.screen_generation;
  SetRGBPalette(63, 10, 20, 30);
  // Pixels hold colour numbers, so a new RGB value alters the picture without altering them. The
  // generation has to grow, or nothing in the state would mark the screen as changed.
  EXPECT_GT(machine.pc.screen_generation, generation);
  EXPECT_EQ(machine.pc.video.pixels, pixels);
}

TEST(GraphicsPalette, SetGraphModeRestoresEveryDefault) {
  TestMachine machine;
  // Moves each setting checked below off its default first, so that a value SetGraphMode failed to
  // restore would show.
  SetPalette(6, 6);
  SetRGBPalette(63, 1, 2, 3);
  SetColor(3);
  SetFillStyle(kEmptyFill, 4);
  SetTextStyle(kGothicFont, kHorizDir, 8);
  SetTextJustify(kCenterText, kCenterText);
  MoveTo(100, 100);
  PutPixel(5, 5, 9);
  SetGraphMode(2);
  EXPECT_EQ(machine.pc.video.palette_map[6], 20);
  EXPECT_EQ(machine.pc.video.color_registers[63], (Rgb6{63, 63, 63}));
  EXPECT_EQ(GetColor(), 15);
  EXPECT_EQ(machine.CountPixels(0), 640 * 480);
  const GraphicsState& state = machine.pc.graphics;
  EXPECT_EQ(state.fill_pattern, kSolidFill);
  EXPECT_EQ(state.fill_color, 15);
  EXPECT_EQ(state.font, kDefaultFont);
  EXPECT_EQ(state.text_size, 1);
  EXPECT_EQ(state.justify_horizontal, kLeftText);
  EXPECT_EQ(state.justify_vertical, kTopText);
  // From 0,0 this sets a single pixel; from the old position at 100,100 it would draw a diagonal
  // of 101.
  LineTo(0, 0);
  EXPECT_EQ(machine.CountPixels(15), 1) << "the current position is back at 0,0";
}

// Retrace n starts at n / rate s, in whole microseconds rounded up, at the rate of the mode the
// screen shows; a wait at a retrace waits for the next one.
TEST(GraphicsRetrace, WaitsForTheNextRefreshOfTheModeShown) {
  struct Case {
    const char* shown;
    Adapter adapter;
    bool graphics;
    std::uint64_t first_us, second_us;
  };
  const Case cases[] = {
      {"text", Adapter::kVga, false, 1'014'286, 1'028'572},
      {"VGA 640 x 480 at 60 Hz", Adapter::kVga, true, 1'016'667, 1'033'334},
      {"EGA 640 x 350 at 70 Hz", Adapter::kEga, true, 1'014'286, 1'028'572},
      {"CGA 320 x 200 at 70 Hz", Adapter::kCga4, true, 1'014'286, 1'028'572},
      {"AT&T 640 x 400 at 70 Hz", Adapter::kAtt, true, 1'014'286, 1'028'572},
      {"Hercules 720 x 348 at 50 Hz", Adapter::kHerc, true, 1'020'000, 1'040'000},
  };
  for (const Case& c : cases) {
    TestMachine machine(c.adapter, c.graphics);
    // One second is a whole number of periods at 50, 60 and 70 Hz, so the first wait starts
    // exactly on a retrace. At 70 Hz the next is 71/70 s, 1,014,285.7 us, rounded up to 1,014,286.
    machine.pc.AdvanceBy(1'000'000 - machine.pc.now_us);
    WaitRetrace();
    EXPECT_EQ(machine.pc.now_us, c.first_us) << c.shown;
    WaitRetrace();
    EXPECT_EQ(machine.pc.now_us, c.second_us) << c.shown;
  }
}

}  // namespace
}  // namespace zoomling::testing
