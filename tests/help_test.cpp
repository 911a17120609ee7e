/*
 * Drives the help pager and its pages on an emulated PC and checks the text cells, attributes and
 * cursor they leave behind. Keys are queued with their times before ShowHelp runs; meanwhile the
 * host notes the header at each key and the alert line at each beep, for comparison afterwards.
 * The page tests call WriteHelpPage directly and prepare the text screen themselves. The settings
 * shown on the pages live in the global world, which building a HelpMachine resets, so a test
 * changes them only after that. One test measures the emulated DOS heap instead.
 */
#include "present/help.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/input/key_names.h"
#include "shell/platform/console.h"
#include "shell/platform/dos.h"
#include "shell/platform/graphics.h"
#include "shell/platform/machine.h"
#include "shell/state/world_state.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/test_machine.h"

namespace zoomling {
namespace {

constexpr std::uint64_t kKeyInterval_us = 3'000'000;  // longer than an alert
constexpr std::uint16_t kAlertBeepStart_hz = 220;

// Rows and columns count from 1, so row 2, column 1 is cell kTextColumns. Trailing blanks are cut;
// on a blank row find_last_not_of returns npos, and adding 1 wraps it to 0, which gives an empty
// string.
std::string RowText(const Pc& pc, int row) {
  std::string text;
  for (int column = 1; column <= kTextColumns; ++column) {
    text += static_cast<char>(pc.text.cells[static_cast<std::size_t>((row - 1) * kTextColumns + column - 1)].character);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Looks at the first column only. The low four bits are the text colour, those above them the
// background: 0x78 is 8 on 7.
std::uint8_t RowAttribute(const Pc& pc, int row) {
  return pc.text.cells[static_cast<std::size_t>((row - 1) * kTextColumns)].attribute;
}

// Remembers the page header whenever the pager takes a key, and the alert line whenever an
// alert starts its beep.
class PagerHost : public testing::TestHost {
 public:
  void KeyRead(const Pc& pc, std::uint8_t code) override {
    TestHost::KeyRead(pc, code);
    // An extended key such as PgUp arrives as two codes, a 0 and then its scan code. Skipping the
    // 0 gives one header for each key.
    if (code != 0) headers.push_back(RowText(pc, 1));
  }
  void SpeakerChanged(const Pc& pc) override {
    TestHost::SpeakerChanged(pc);
    // Row 23 is read at the moment of the tone, so the alert's text must already be on the screen
    // by then.
    if (pc.speaker_hz == kAlertBeepStart_hz) alerts.push_back(RowText(pc, 23));
  }
  std::vector<std::string> headers;
  std::vector<std::string> alerts;
};

PcSettings SettingsFor(Adapter adapter) {
  PcSettings settings;
  settings.adapter = adapter;
  return settings;
}

class HelpMachine {
 public:
  explicit HelpMachine(Adapter adapter = Adapter::kVga) : pc(host, SettingsFor(adapter)), binding(pc) {
    ResetWorldState();
    world.graphDriver = kDetect;
    InitGraph(world.graphDriver, world.graphMode, "");
    world.delayMs = 50;
    world.precision = 2.0;
  }

  // One key every few seconds, the first at once.
  void PressKeys(const std::vector<std::string>& names) {
    std::uint64_t time_us = pc.now_us;
    for (const std::string& name : names) {
      // Three keys fall at 0, 3 and 6 seconds from now. The lookup's result is dereferenced
      // directly, so each name must be one it knows.
      host.scheduled_keys.emplace_back(time_us, *KeystrokeFromName(name));
      time_us += kKeyInterval_us;
    }
  }

  // The page body as shown, rows 2 to 21.
  std::vector<std::string> Body() const {
    std::vector<std::string> rows;
    for (int row = 2; row <= 21; ++row) rows.push_back(RowText(pc, row));
    return rows;
  }

  // The order matters: pc is built from host and binding from pc. All three exist before the
  // constructor's body calls InitGraph, which is given no machine.
  PagerHost host;
  Pc pc;
  PcBinding binding;
};

bool HasRow(const std::vector<std::string>& rows, const std::string& text) {
  for (const std::string& row : rows) {
    if (row == text) return true;
  }
  return false;
}

TEST(ShowHelpTest, OpensAtPageOneAndEscReturnsToGraphics) {
  HelpMachine machine;
  // Anything other than kNeutralKey will do, so that the check at the end shows ShowHelp resetting
  // it.
  world.lastKey = '?';
  machine.PressKeys({"Esc"});
  ShowHelp();

  EXPECT_EQ(machine.host.headers, std::vector<std::string>{"Page 1 of 7"});
  EXPECT_EQ(world.helpPageCount, 7);
  // The text cells outlast the return to graphics, so the last page can still be read. find counts
  // from 0, so the prompt begins at column 15.
  EXPECT_EQ(RowText(machine.pc, 22).find("[PgDn] for Next, [PgUp] for Prev, [Esc] to exit?"), 14u);
  EXPECT_EQ(RowAttribute(machine.pc, 1), 0x78) << "dark grey on light grey";
  EXPECT_EQ(RowAttribute(machine.pc, 2), 0x70) << "black on light grey";
  EXPECT_TRUE(machine.pc.video.graphics_mode);
  EXPECT_EQ(machine.pc.video.mode.width, 640);
  EXPECT_EQ(world.lastKey, kNeutralKey);
  EXPECT_EQ(machine.pc.speaker_hz, 0);
}

// The headers have one entry for each key, Esc included, showing the page before that key acts: Q,
// Q, I, Esc are read on pages 1, 2, 3 and 2.
struct PagingCase {
  const char* name;
  std::vector<std::string> keys;
  std::vector<std::string> headers_at_each_key;
  std::vector<std::string> alerts;
};

class PagingTest : public ::testing::TestWithParam<PagingCase> {};

TEST_P(PagingTest, TurnsPagesAndWarnsAtTheEnds) {
  HelpMachine machine;
  machine.PressKeys(GetParam().keys);
  ShowHelp();
  EXPECT_EQ(machine.host.headers, GetParam().headers_at_each_key);
  EXPECT_EQ(machine.host.alerts, GetParam().alerts);
  EXPECT_TRUE(machine.pc.video.graphics_mode);
}

std::vector<std::string> Headers(std::initializer_list<int> pages) {
  std::vector<std::string> headers;
  for (int page : pages) headers.push_back("Page " + std::to_string(page) + " of 7");
  return headers;
}

// An alert begins at column (80 - length) / 2, rounded down: 11 characters give column 34 behind
// 33 blanks, and the 14 of the next one give column 33 behind 32.
const std::string kTopAlert = std::string(33, ' ') + "Top of text";
const std::string kBottomAlert = std::string(32, ' ') + "Bottom of text";

// Six PgDn lead from page 1 to page 7 and the seventh raises the alert. The case names become part
// of the test names, so they must be unique.
INSTANTIATE_TEST_SUITE_P(
    Keys, PagingTest,
    ::testing::Values(PagingCase{"PgUpOnFirstPage", {"PgUp", "Esc"}, Headers({1, 1}), {kTopAlert}},
                      PagingCase{"CapitalQAndIActAsPgDnAndPgUp", {"Q", "Q", "I", "Esc"}, Headers({1, 2, 3, 2}), {}},
                      PagingCase{"OtherKeysRedrawThePage", {"PgDn", "Enter", "x", "Esc"}, Headers({1, 2, 2, 2}), {}},
                      PagingCase{"PgDnOnLastPage",
                                 {"PgDn", "PgDn", "PgDn", "PgDn", "PgDn", "PgDn", "PgDn", "Esc"},
                                 Headers({1, 2, 3, 4, 5, 6, 7, 7}),
                                 {kBottomAlert}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ShowHelpTest, TopOfTextAlertIsFollowedByPageOneAgain) {
  HelpMachine machine;
  machine.PressKeys({"PgUp", "Esc"});
  ShowHelp();
  EXPECT_EQ(RowText(machine.pc, 1), "Page 1 of 7");
  EXPECT_NE(RowText(machine.pc, 2).find("Z O O M L I N G"), std::string::npos);
  EXPECT_EQ(RowText(machine.pc, 23), "") << "the page is written afresh after the alert";
}

// The whole number that makes up the rest of the row starting with a label; -1 without one.
std::int64_t FigureAfter(const std::vector<std::string>& rows, const std::string& label) {
  for (const std::string& row : rows) {
    if (row.rfind(label, 0) != 0) continue;
    const std::string figure = row.substr(label.size());
    // Digits only: "Memory free: 1234" gives 1234, while a sign, a unit or a further blank gives
    // -1, which no real figure can be.
    if (figure.empty() || figure.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoll(figure);
  }
  return -1;
}

// Each machine's DOS leaves the program a few hundred KB of its 640: a heap that is one free
// block, less the graphics unit's buffer while graphics are started.
TEST(DosMemoryTest, TheHeapIsWhatTheMachinesDosLeavesLessTheProgram) {
  constexpr std::int64_t kConventional_bytes = 640 * 1024;
  for (const Machine pc : {Machine::k286, Machine::k386, Machine::k486, Machine::kPentium}) {
    testing::TestMachine machine(Adapter::kVga, false, pc);
    const std::int64_t before_graphics_bytes = MemAvail();
    std::int16_t driver = kDetect;
    std::int16_t mode = 0;
    InitGraph(driver, mode, "");
    EXPECT_GT(MemAvail(), 300 * 1024) << MachineName(pc);
    EXPECT_LT(MemAvail(), DosFreeMemoryOf_bytes(pc) - 100 * 1024) << MachineName(pc) << ": the program's own size";
    EXPECT_LT(DosFreeMemoryOf_bytes(pc), kConventional_bytes) << MachineName(pc);
    EXPECT_EQ(MaxAvail(), MemAvail()) << MachineName(pc);
    EXPECT_EQ(before_graphics_bytes - MemAvail(), 4096) << MachineName(pc) << ": the graphics buffer";
    CloseGraph();
    EXPECT_EQ(MemAvail(), before_graphics_bytes) << MachineName(pc);
  }
}

struct SystemPageCase {
  Adapter adapter;
  std::int16_t delay_ms;
  double precision;
  bool pro_mode;
  std::vector<std::string> expected_rows;
};

class SystemPageTest : public ::testing::TestWithParam<SystemPageCase> {};

TEST_P(SystemPageTest, ShowsTheLiveFigures) {
  const SystemPageCase& param = GetParam();
  HelpMachine machine(param.adapter);
  world.delayMs = param.delay_ms;
  world.precision = param.precision;
  world.proMode = param.pro_mode;
  machine.PressKeys({"PgDn", "PgDn", "PgDn", "PgDn", "PgDn", "Esc"});
  ShowHelp();

  EXPECT_EQ(RowText(machine.pc, 1), "Page 6 of 7");
  const std::vector<std::string> body = machine.Body();
  for (const std::string& expected : param.expected_rows) EXPECT_TRUE(HasRow(body, expected)) << expected;
  // The emulated PC's figures: its DOS's path and the loaded program's heap.
  EXPECT_EQ(FigureAfter(body, "Memory free: "), MemAvail());
  EXPECT_EQ(FigureAfter(body, "Largest free block of contiguous RAM: "), MaxAvail());
  EXPECT_TRUE(HasRow(body, "Working directory: C:\\ZOOMLING"));
  EXPECT_TRUE(machine.pc.video.graphics_mode);
}

// Each side of the playing area is the highest coordinate less twice the number of colours: 639 -
// 2 * 15 = 609 and 479 - 30 = 449 on VGA, 639 - 2 = 637 and 199 - 2 = 197 on CGA. The surface is
// their product, 609 * 449 = 273441.
INSTANTIATE_TEST_SUITE_P(
    Adapters, SystemPageTest,
    ::testing::Values(
        SystemPageCase{
            Adapter::kVga,
            30,
            2.5,
            false,
            {"System information:", "Screen resolution: 639 x 479", "Number of colors (not including black): 15",
             "Playing area scale dimensions: 609m x 449m", "Playing area scale surface area: 273441m\xFD",
             "Animation delay: 30  Animation pause: 2.50", "Good luck in the arena. By the way, you're in easy mode."}},
        SystemPageCase{Adapter::kCga,
                       50,
                       2.0,
                       true,
                       {"Screen resolution: 639 x 199", "Number of colors (not including black): 1",
                        "Playing area scale dimensions: 637m x 197m", "Playing area scale surface area: 125489m\xFD",
                        "Animation delay: 50  Animation pause: 2.00",
                        "Good luck in the arena. By the way, you're in pro mode."}}));

// A page body fills rows 2 to 21 (a trailing empty line may reach row 22) and no line is longer
// than 79 characters, so nothing wraps into the prompt and alert lines below.
TEST(WriteHelpPageTest, EveryPageKeepsToTheLayout) {
  HelpMachine machine;
  for (std::int16_t page = 1; page <= 7; ++page) {
    RestoreCrtMode();
    // ShowHelp is not involved here, so the page count and the start on row 2, below the header's
    // place, are set by hand.
    world.helpPageCount = 7;
    TextBackground(7);
    ClrScr();
    GotoXY(1, 2);
    WriteHelpPage(page);
    EXPECT_LE(WhereY(), 23) << "page " << page;
    EXPECT_EQ(RowText(machine.pc, 22), "") << "page " << page;
    int written_rows = 0;
    for (int row = 1; row <= kTextRows; ++row) {
      // A line of 79 characters leaves the last column free; one more would carry the cursor on to
      // the next row.
      EXPECT_LT(RowText(machine.pc, row).size(), 80u) << "page " << page << " row " << row;
      if (!RowText(machine.pc, row).empty()) ++written_rows;
    }
    EXPECT_GT(written_rows, 10) << "page " << page;
  }
}

// The page shows DOS's current directory, not the folder the host runs in, however deep.
TEST(WriteHelpPageTest, WorkingDirectoryIsDossOwn) {
  HelpMachine machine;
  const std::filesystem::path start = std::filesystem::current_path();
  const testing::ScratchDirectory scratch;
  std::filesystem::path deep = scratch.path();
  // Each name has 30 characters, so with separators the eight levels add 248 to the path, far more
  // than one row can show.
  for (int level = 0; level < 8; ++level) deep /= "a-rather-long-directory-name-" + std::to_string(level);
  std::filesystem::create_directories(deep);
  std::filesystem::current_path(deep);
  RestoreCrtMode();
  ClrScr();
  WriteHelpPage(6);
  // The current directory belongs to the whole process, so it is put back for the tests that
  // follow.
  std::filesystem::current_path(start);

  const std::vector<std::string> body = machine.Body();
  // ClrScr leaves the cursor at the top, so this page starts on row 1. Body starts at row 2, which
  // makes body[7] row 9. A path that wrapped would push the next line and the final cursor row
  // down.
  EXPECT_EQ(body[7], "Working directory: C:\\ZOOMLING");
  EXPECT_EQ(body[8].rfind("Memory free: ", 0), 0u);
  EXPECT_EQ(WhereY(), 22);
}

TEST(WriteHelpPageTest, SecondCreditsPageEndsInMagenta) {
  HelpMachine machine;
  RestoreCrtMode();
  TextBackground(7);
  ClrScr();
  GotoXY(1, 2);
  TextColor(0);
  WriteHelpPage(5);
  // The cursor rests on the row below the last line. The three closing lines must be colour 5 on
  // 7; the row just above them is not checked.
  const int last_row = WhereY() - 1;
  for (int row = last_row - 2; row <= last_row; ++row) EXPECT_EQ(RowAttribute(machine.pc, row), 0x75) << row;
  EXPECT_EQ(RowAttribute(machine.pc, last_row - 4), 0x70) << "the lines before are black";
}

TEST(WriteHelpPageTest, PagesOutsideTheDocumentWriteNothing) {
  HelpMachine machine;
  RestoreCrtMode();
  ClrScr();
  // The cursor is not put back between the calls, so one check at the end covers all four: output
  // from any of them would have moved it.
  for (const std::int16_t page : {std::int16_t{0}, std::int16_t{8}, std::int16_t{99}, std::int16_t{-1}}) {
    WriteHelpPage(page);
  }
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
}

}  // namespace
}  // namespace zoomling
