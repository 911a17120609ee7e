/*
 * Checks how one SDL key press is read: the BIOS keystroke it gives the game, if one, the action
 * it asks of the host, and whether the press accounts for its own character. A table pairs made-up
 * key symbols with the expected answers, and a single loop passes each row to MeaningOfKeyDown and
 * compares the three parts of the result. Expected keystrokes are written as script names and
 * turned into codes by KeystrokeFromName, so the table holds no raw codes. No window, event queue
 * or machine is involved.
 */
#include "hosts/window/window_key_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/input/key_names.h"

namespace zoomling {
namespace {

// Scancode and sym are separate arguments because they can disagree: keypad 8 with NumLock off is
// SDL_SCANCODE_KP_8 with SDLK_UP, and an AZERTY layout puts SDLK_q on SDL_SCANCODE_A.
SDL_Keysym Key(SDL_Scancode scancode, SDL_Keycode sym, Uint16 modifiers = KMOD_NONE) {
  SDL_Keysym key{};
  key.scancode = scancode;
  key.sym = sym;
  key.mod = modifiers;
  return key;
}

// The last two members have defaults, so a row of three values expects a keystroke, no host action
// and no separate text.
struct KeyCase {
  std::string what;
  SDL_Keysym key;
  std::string delivered;  // script name of the keystroke; empty: none
  HostKeyAction host_action = HostKeyAction::kNone;
  // False where the character is left to the text event that follows; in the table those rows also
  // expect no keystroke and no host action.
  bool owns_its_text = true;
};

TEST(WindowKeyMap, KeysGiveTheirBiosCodes) {
  const std::vector<KeyCase> cases = {
      {"Esc", Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), "Esc"},
      {"Enter", Key(SDL_SCANCODE_RETURN, SDLK_RETURN), "Enter"},
      {"keypad Enter", Key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), "Enter"},
      // A laptop's second Del.
      {"Backspace", Key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), "Del"},
      {"Tab", Key(SDL_SCANCODE_TAB, SDLK_TAB), "Tab"},
      {"grey Up", Key(SDL_SCANCODE_UP, SDLK_UP), "Up"},
      {"grey Down", Key(SDL_SCANCODE_DOWN, SDLK_DOWN), "Down"},
      {"grey Left", Key(SDL_SCANCODE_LEFT, SDLK_LEFT), "Left"},
      {"grey Right", Key(SDL_SCANCODE_RIGHT, SDLK_RIGHT), "Right"},
      {"grey Home", Key(SDL_SCANCODE_HOME, SDLK_HOME), "Home"},
      {"grey End", Key(SDL_SCANCODE_END, SDLK_END), "End"},
      {"grey PgUp", Key(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP), "PgUp"},
      {"grey PgDn", Key(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN), "PgDn"},
      {"grey Ins", Key(SDL_SCANCODE_INSERT, SDLK_INSERT), "Ins"},
      {"grey Del", Key(SDL_SCANCODE_DELETE, SDLK_DELETE), "Del"},
      {"grey Up with Shift", Key(SDL_SCANCODE_UP, SDLK_UP, KMOD_LSHIFT), "Up"},
      // The keypad by its keys, whatever NumLock makes of them.
      {"keypad 8, NumLock on", Key(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), "Up"},
      {"keypad 8, NumLock off", Key(SDL_SCANCODE_KP_8, SDLK_UP), "Up"},
      {"keypad 2", Key(SDL_SCANCODE_KP_2, SDLK_KP_2, KMOD_NUM), "Down"},
      {"keypad 4", Key(SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NUM), "Left"},
      {"keypad 6", Key(SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_NUM), "Right"},
      {"keypad 7", Key(SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM), "Home"},
      {"keypad 1", Key(SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NUM), "End"},
      {"keypad 9", Key(SDL_SCANCODE_KP_9, SDLK_KP_9, KMOD_NUM), "PgUp"},
      {"keypad 3", Key(SDL_SCANCODE_KP_3, SDLK_KP_3, KMOD_NUM), "PgDn"},
      {"keypad 0", Key(SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM), "Ins"},
      {"keypad period", Key(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM), "Del"},
      {"keypad 5, NumLock on", Key(SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NUM), "KP5"},
      {"keypad 5, NumLock off", Key(SDL_SCANCODE_KP_5, SDLK_KP_5), "KP5"},
      {"keypad minus", Key(SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS), "-"},
      {"keypad plus", Key(SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS), "+"},
      {"keypad times", Key(SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY), "*"},
      {"keypad divide", Key(SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE), "/"},
      {"F1", Key(SDL_SCANCODE_F1, SDLK_F1), "F1"},
      {"F5", Key(SDL_SCANCODE_F5, SDLK_F5), "F5"},
      {"F10 opens the host's menu", Key(SDL_SCANCODE_F10, SDLK_F10), "", HostKeyAction::kMenu},
      {"Ctrl+A", Key(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL), "Ctrl+A"},
      {"Ctrl+Z with Shift", Key(SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL | KMOD_LSHIFT), "Ctrl+Z"},
      // A layout that puts the letter elsewhere: the letter counts, not the key's place.
      {"Ctrl+Q on an AZERTY A key", Key(SDL_SCANCODE_A, SDLK_q, KMOD_LCTRL), "Ctrl+Q"},
      // Printable keys come as text.
      {"letter", Key(SDL_SCANCODE_A, SDLK_a), "", HostKeyAction::kNone, false},
      {"Shift+letter", Key(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT), "", HostKeyAction::kNone, false},
      {"space, a laptop's second Ins", Key(SDL_SCANCODE_SPACE, SDLK_SPACE), "Ins"},
      {"AltGr (Ctrl+Alt) letter types its own character", Key(SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL | KMOD_RALT), "",
       HostKeyAction::kNone, false},
      {"F11 and F12 are not the PC's", Key(SDL_SCANCODE_F11, SDLK_F11), "", HostKeyAction::kToggleFullscreen},
      {"Alt+Enter", Key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), "", HostKeyAction::kToggleFullscreen},
      {"Alt+keypad Enter", Key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT), "", HostKeyAction::kToggleFullscreen},
      {"F12", Key(SDL_SCANCODE_F12, SDLK_F12), "", HostKeyAction::kScreenshot},
  };
  for (const KeyCase& key_case : cases) {
    // The checks below are shared by all rows, so a failure is told apart only by this name.
    SCOPED_TRACE(key_case.what);
    const KeyDownMeaning meaning = MeaningOfKeyDown(key_case.key);
    if (key_case.delivered.empty()) {
      EXPECT_FALSE(meaning.keystroke.has_value());
    } else {
      // An ASSERT, since the lines below dereference the optional; it leaves the whole test, so
      // later rows are not tried.
      ASSERT_TRUE(meaning.keystroke.has_value());
      const std::optional<Keystroke> expected = KeystrokeFromName(key_case.delivered);
      // A misspelt script name in the table stops here instead of being dereferenced.
      ASSERT_TRUE(expected.has_value());
      EXPECT_EQ(meaning.keystroke->code, expected->code);
      // The code alone is not enough: Up is 72 with extended set, while 72 without it is the
      // letter H.
      EXPECT_EQ(meaning.keystroke->extended, expected->extended);
    }
    // Checked for rows with a keystroke too: plain Enter must give Enter and kNone, Alt+Enter no
    // keystroke and kToggleFullscreen.
    EXPECT_EQ(meaning.host_action, key_case.host_action);
    EXPECT_EQ(meaning.owns_its_text, key_case.owns_its_text);
  }
}

}  // namespace
}  // namespace zoomling
