/*
 * Checks the mapping between key names and keystrokes in both directions, a keystroke being a code
 * and a flag for the extended keys. Names are turned into keystrokes and compared with fixed
 * codes, and strings that name no key must give nothing. A walk through all 512 pairs of code and
 * flag then shows that every name given out leads back to its own pair.
 */
#include "hosts/input/key_names.h"

#include <gtest/gtest.h>

namespace zoomling {
namespace {

TEST(KeyNames, NameTheKeysOfTheHostContract) {
  struct Case {
    const char* name;
    std::uint8_t code;
    // Tells apart keys that share a code: 75 without it is the character K, with it the Left
    // arrow.
    bool extended;
  };
  const Case cases[] = {
      {"y", 'y', false},     {"?", '?', false},  {"[", '[', false},    {"+", '+', false},  {"~", '~', false},
      {"!", '!', false},     {"Esc", 27, false}, {"Enter", 13, false}, {"Tab", 9, false},  {"Backspace", 8, false},
      {"Space", ' ', false}, {"Up", 72, true},   {"Down", 80, true},   {"Left", 75, true}, {"Right", 77, true},
      {"Home", 71, true},    {"End", 79, true},  {"PgUp", 73, true},   {"PgDn", 81, true}, {"Ins", 82, true},
      {"Del", 83, true},     {"KP5", 76, true},  {"F1", 59, true},     {"F10", 68, true},  {"Ctrl+A", 1, false},
      {"Ctrl+Z", 26, false},
  };
  for (const Case& c : cases) {
    const auto keystroke = KeystrokeFromName(c.name);
    ASSERT_TRUE(keystroke) << c.name;
    EXPECT_EQ(keystroke->code, c.code) << c.name;
    EXPECT_EQ(keystroke->extended, c.extended) << c.name;
  }
}

// Names match to the letter and in full: esc and Ctrl+a fail on their case, yy and Ctrl+AB on a
// character too many.
TEST(KeyNames, RejectWhatNamesNoKey) {
  for (const char* name : {"", " ", "esc", "F11", "F0", "Ctrl+a", "Ctrl+", "Ctrl+AB", "yy", "\x7F", "\xE9", "KP6"}) {
    EXPECT_FALSE(KeystrokeFromName(name)) << '"' << name << '"';
  }
}

TEST(KeyNames, EveryNamedKeystrokeGoesBackToItsName) {
  // Pairs without a name are skipped below, so this count is what fails if names go missing.
  int named = 0;
  for (int extended = 0; extended <= 1; ++extended) {
    for (int code = 0; code < 256; ++code) {
      const Keystroke keystroke{static_cast<std::uint8_t>(code), extended == 1};
      const std::string name = NameOfKeystroke(keystroke);
      if (name.empty()) continue;
      ++named;
      const auto back = KeystrokeFromName(name);
      ASSERT_TRUE(back) << name;
      EXPECT_EQ(back->code, keystroke.code) << name;
      EXPECT_EQ(back->extended, keystroke.extended) << name;
    }
  }
  // The printable characters, Space, Esc, the control codes and the extended keys.
  EXPECT_EQ(named, 94 + 1 + 1 + 26 + 21);
}

TEST(KeyNames, ControlCodesWithANameOfTheirOwnKeepIt) {
  EXPECT_EQ(NameOfKeystroke({8, false}), "Backspace");
  EXPECT_EQ(NameOfKeystroke({9, false}), "Tab");
  EXPECT_EQ(NameOfKeystroke({13, false}), "Enter");
  EXPECT_EQ(NameOfKeystroke({27, false}), "Esc");
  EXPECT_EQ(NameOfKeystroke({3, false}), "Ctrl+C");
  EXPECT_EQ(NameOfKeystroke({0x82, false}), "") << "characters beyond ASCII are typed, not named";
  EXPECT_EQ(NameOfKeystroke({59 + 10, true}), "") << "F11 is the host's";
}

}  // namespace
}  // namespace zoomling
