// The page's keys: KeyboardEvent.code and .key as the browser gives them, to keystrokes, and
// which of them the page keeps from the browser.
#include "hosts/browser/browser_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/input/key_names.h"

namespace zoomling {
namespace {

// One row of the table below. The defaults are the common outcome, a key kept from the browser
// with no action for the host, so a row spells out the last two fields where it differs from that.
struct PageKeyCase {
  std::string what;
  PageKeyEvent event;
  // The names go through KeystrokeFromName before they are compared, so a row holds codes to
  // account, not spelling. An empty list means the event delivers nothing.
  std::vector<std::string> delivered;  // script names of the keystrokes
  bool prevent_default = true;
  // The rows fill these fields by position, so a row that sets the host action must write out
  // prevent_default before it, as the F10 row does with true.
  HostKeyAction host_action = HostKeyAction::kNone;
};

// The three results are independent of each other, so each row checks them all: Ctrl+W is
// delivered and still left to the browser, F10 delivers nothing and is still kept from it, and F12
// does neither.
TEST(BrowserKeys, KeysGiveTheWindowHostsCodesAndOnlyTheGamesKeysAreKeptFromTheBrowser) {
  const std::vector<PageKeyCase> cases = {
      {"Esc", {.code = "Escape", .key = "Escape"}, {"Esc"}},
      {"Enter", {.code = "Enter", .key = "Enter"}, {"Enter"}},
      {"keypad Enter", {.code = "NumpadEnter", .key = "Enter"}, {"Enter"}},
      {"Backspace, a laptop's second Del", {.code = "Backspace", .key = "Backspace"}, {"Del"}},
      {"Tab", {.code = "Tab", .key = "Tab"}, {"Tab"}},
      {"grey Up", {.code = "ArrowUp", .key = "ArrowUp"}, {"Up"}},
      {"grey Down", {.code = "ArrowDown", .key = "ArrowDown"}, {"Down"}},
      {"grey Left", {.code = "ArrowLeft", .key = "ArrowLeft"}, {"Left"}},
      {"grey Right", {.code = "ArrowRight", .key = "ArrowRight"}, {"Right"}},
      {"grey Home", {.code = "Home", .key = "Home"}, {"Home"}},
      {"grey End", {.code = "End", .key = "End"}, {"End"}},
      {"grey PgUp", {.code = "PageUp", .key = "PageUp"}, {"PgUp"}},
      {"grey PgDn", {.code = "PageDown", .key = "PageDown"}, {"PgDn"}},
      {"grey Ins", {.code = "Insert", .key = "Insert"}, {"Ins"}},
      {"grey Del", {.code = "Delete", .key = "Delete"}, {"Del"}},
      // The keypad by its keys, whatever NumLock makes of them.
      {"keypad 8, NumLock on", {.code = "Numpad8", .key = "8"}, {"Up"}},
      {"keypad 8, NumLock off", {.code = "Numpad8", .key = "ArrowUp"}, {"Up"}},
      {"keypad 2", {.code = "Numpad2", .key = "2"}, {"Down"}},
      {"keypad 4", {.code = "Numpad4", .key = "4"}, {"Left"}},
      {"keypad 6", {.code = "Numpad6", .key = "6"}, {"Right"}},
      {"keypad 7", {.code = "Numpad7", .key = "7"}, {"Home"}},
      {"keypad 1", {.code = "Numpad1", .key = "1"}, {"End"}},
      {"keypad 9", {.code = "Numpad9", .key = "9"}, {"PgUp"}},
      {"keypad 3", {.code = "Numpad3", .key = "3"}, {"PgDn"}},
      {"keypad 0", {.code = "Numpad0", .key = "0"}, {"Ins"}},
      {"keypad period", {.code = "NumpadDecimal", .key = "."}, {"Del"}},
      {"keypad 5", {.code = "Numpad5", .key = "Clear"}, {"KP5"}},
      {"keypad minus", {.code = "NumpadSubtract", .key = "-"}, {"-"}},
      {"keypad plus", {.code = "NumpadAdd", .key = "+"}, {"+"}},
      {"keypad times", {.code = "NumpadMultiply", .key = "*"}, {"*"}},
      {"keypad divide", {.code = "NumpadDivide", .key = "/"}, {"/"}},
      {"F1", {.code = "F1", .key = "F1"}, {"F1"}},
      {"F5, not a reload", {.code = "F5", .key = "F5"}, {"F5"}},
      {"F10 is the menu's", {.code = "F10", .key = "F10"}, {}, true, HostKeyAction::kMenu},
      // Printable keys by what the layout types.
      {"letter", {.code = "KeyS", .key = "s"}, {"s"}},
      {"Shift+letter", {.code = "KeyS", .key = "S"}, {"S"}},
      {"a letter elsewhere on the layout", {.code = "KeyA", .key = "q"}, {"q"}},
      {"space, a laptop's second Ins, not a scroll", {.code = "Space", .key = " "}, {"Ins"}},
      {"question mark", {.code = "Slash", .key = "?"}, {"?"}},
      {"AltGr types its character", {.code = "KeyQ", .key = "@", .ctrl = true, .alt = true}, {"@"}},
      // The browser's own keys.
      {"Ctrl+W closes the tab", {.code = "KeyW", .key = "w", .ctrl = true}, {"Ctrl+W"}, false},
      {"Alt+Left goes back", {.code = "ArrowLeft", .key = "ArrowLeft", .alt = true}, {"Left"}, false},
      {"the system key", {.code = "KeyQ", .key = "q", .meta = true}, {}, false},
      {"F12 opens the browser's tools", {.code = "F12", .key = "F12"}, {}, false},
      {"Shift alone", {.code = "ShiftLeft", .key = "Shift"}, {}, false},
      {"a dead key", {.code = "BracketLeft", .key = "Dead"}, {}, false},
      {"F11", {.code = "F11", .key = "F11"}, {}, true, HostKeyAction::kToggleFullscreen},
      {"Alt+Enter", {.code = "Enter", .key = "Enter", .alt = true}, {}, true, HostKeyAction::kToggleFullscreen},
  };
  for (const PageKeyCase& key_case : cases) {
    // Names the row in a failure message, since the checks below are the same lines for the whole
    // table.
    SCOPED_TRACE(key_case.what);
    const PageKeyMeaning meaning = MeaningOfPageKey(key_case.event);
    // This has to be fatal: the loop below indexes meaning.keystrokes by the expected count and
    // would read past its end if fewer came back.
    ASSERT_EQ(meaning.keystrokes.size(), key_case.delivered.size());
    for (std::size_t index = 0; index < key_case.delivered.size(); ++index) {
      const std::optional<Keystroke> expected = KeystrokeFromName(key_case.delivered[index]);
      // A name in the table that KeystrokeFromName does not know gives no value, and the lines
      // below would then dereference an empty optional.
      ASSERT_TRUE(expected.has_value());
      EXPECT_EQ(meaning.keystrokes[index].code, expected->code);
      // A keystroke is the pair of code and extended flag, so a match on the code alone does not
      // pass.
      EXPECT_EQ(meaning.keystrokes[index].extended, expected->extended);
    }
    EXPECT_EQ(meaning.prevent_default, key_case.prevent_default);
    EXPECT_EQ(meaning.host_action, key_case.host_action);
  }
}

TEST(BrowserKeys, ACharacterBeyondAsciiTypesItsCodePage437Code) {
  // The two bytes are UTF-8 for U+00E9, the letter e with an acute accent, which is 0x82 in code
  // page 437. The key sits on Digit2, so the result must come from the character typed and not
  // from the key's position.
  const PageKeyMeaning e_acute = MeaningOfPageKey({.code = "Digit2", .key = "\xC3\xA9"});
  ASSERT_EQ(e_acute.keystrokes.size(), 1U);
  EXPECT_EQ(e_acute.keystrokes[0].code, 0x82);
  EXPECT_TRUE(e_acute.prevent_default);
  // The euro sign has no code: nothing is delivered, and the browser keeps the key.
  const PageKeyMeaning euro = MeaningOfPageKey({.code = "KeyE", .key = "\xE2\x82\xAC", .ctrl = true, .alt = true});
  // The euro event has Ctrl and Alt both set, just as the "@" row above that does deliver. What
  // differs is the character, so its absence from the code page is what leaves the list empty.
  EXPECT_TRUE(euro.keystrokes.empty());
  EXPECT_FALSE(euro.prevent_default);
}

// The key map the page keeps in the browser's storage comes back as it was chosen, and a line
// that cannot be used (changed by hand, or from a later version) is left out, the action keeping
// its own keys.
TEST(BrowserKeys, TheKeptKeyMapReadsBackAndBadLinesAreLeftOut) {
  KeyBindings keys;
  PadBindings pad;
  // Bind puts its reason for a refusal here, and the assertions print it.
  std::string why;
  ASSERT_TRUE(keys.Bind(GameAction::kHelp, "h", why)) << why;
  ASSERT_TRUE(keys.Bind(GameAction::kStop, "F9", why)) << why;
  // A key may be free only once another action has moved off it, whatever the lines' order.
  ASSERT_TRUE(keys.Bind(GameAction::kThrustUp, "Space", why)) << why;
  // The text is made from changed bindings; two untouched sets give an empty text, as the last
  // check of this part shows.
  const std::string text = KeyMapText(keys, pad);

  // Reading starts from default bindings, so whatever differs from them afterwards came out of the
  // text.
  KeyBindings read_keys;
  PadBindings read_pad;
  ReadKeyMapText(text, read_keys, read_pad);
  // Writing the map again must give the same text. That alone would also pass if the writer had
  // dropped an action both times, so the lookups below check the three bindings themselves.
  EXPECT_EQ(KeyMapText(read_keys, read_pad), text);
  EXPECT_EQ(read_keys.ActionOf("h"), GameAction::kHelp);
  EXPECT_EQ(read_keys.ActionOf("F9"), GameAction::kStop);
  EXPECT_EQ(read_keys.ActionOf("Space"), GameAction::kThrustUp);
  // The released state of Ins has to survive the round trip too, though no Bind call above names
  // that key.
  EXPECT_TRUE(read_keys.Released("Ins"));
  EXPECT_EQ(KeyMapText(KeyBindings(), PadBindings()), "");

  KeyBindings bad_keys;
  PadBindings bad_pad;
  // The good line comes last on purpose: help gets its "h" only if reading goes on past the five
  // lines that cannot be used, among them one with no key, one for F10, which the page gives to
  // the menu, and one for a device that is neither keys nor pad.
  ReadKeyMapText("keys help\nkeys fly x\nkeys stop F10\npad stop nose\nmouse help left\nkeys help h", bad_keys,
                 bad_pad);
  EXPECT_EQ(bad_keys.ActionOf("h"), GameAction::kHelp);
  // Comparing with a fresh KeyBindings keeps this check true if the default keys for stop are ever
  // changed.
  EXPECT_EQ(bad_keys.KeysOf(GameAction::kStop), KeyBindings().KeysOf(GameAction::kStop));
  EXPECT_EQ(bad_pad, PadBindings());
}

}  // namespace
}  // namespace zoomling
