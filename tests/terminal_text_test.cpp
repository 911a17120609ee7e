// Messages on stderr quote outside input; none of its bytes reaches the terminal raw.

#include "base/terminal_text.h"

#include <gtest/gtest.h>

#include "tests/support/game_run.h"

namespace zoomling {
namespace {

// Printable ASCII passes unchanged, spaces included, and other bytes become \x and two hex digits.
// The backslash is escaped as well, so a typed "\x07" cannot be mistaken for an escaped bell. The
// NUL case gives its length, as the string would otherwise end before that byte.
TEST(ForTerminal, ShowsControlAndNonAsciiBytesEscaped) {
  const std::pair<std::string, std::string> cases[] = {
      {"vga", "vga"},
      {"a b/c.png", "a b/c.png"},
      {"\x1B[31mred", "\\x1B[31mred"},
      {"bell\a", "bell\\x07"},
      {"caf\xC3\xA9", "caf\\xC3\\xA9"},
      {"back\\slash", "back\\x5Cslash"},
      {std::string("nul\0", 4), "nul\\x00"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(ForTerminal(text), shown);
}

// Follows hostile bytes through the whole program by two ways in, the environment and the script.
// Each run must exit with status 2 and still name the variable or the line, so that dropping the
// message altogether would not pass.
TEST(ForTerminal, ABadVariableOrScriptIsReportedWithoutRawBytes) {
  const testing::GameRunResult bad_variable =
      testing::RunGame({.script = "0 quit\n", .environment = {{"ZOOMLING_ADAPTER", "\x1B]0;owned\x07vga"}}});
  EXPECT_EQ(bad_variable.exit_status, 2);
  EXPECT_NE(bad_variable.stderr_text.find("ZOOMLING_ADAPTER"), std::string::npos) << bad_variable.stderr_text;
  EXPECT_EQ(bad_variable.stderr_text.find('\x1B'), std::string::npos);
  EXPECT_EQ(bad_variable.stderr_text.find('\x07'), std::string::npos);

  const testing::GameRunResult bad_script = testing::RunGame({.script = "0 key \x1B[2J\n"});
  EXPECT_EQ(bad_script.exit_status, 2);
  EXPECT_NE(bad_script.stderr_text.find("line 1"), std::string::npos) << bad_script.stderr_text;
  EXPECT_EQ(bad_script.stderr_text.find('\x1B'), std::string::npos);
}

}  // namespace
}  // namespace zoomling
