/*
 * Checks the UTF-8 decoder and the conversion between code page 437 and Unicode. TakeUtf8Character
 * shortens the view it is given from the front and returns the character it took, or nullopt after
 * dropping one malformed byte, so calling it until the view is empty walks through the whole text.
 * The last test chains both directions and uses that decoder to read what Cp437ToUtf8 produced.
 */
#include "shell/platform/cp437.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zoomling {
namespace {

TEST(TakeUtf8Character, TakesOneWellFormedCharacterOrOneByte) {
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<char32_t> character;
    std::size_t taken;
  };
  // Many cases sit right at an edge of a sequence length or of the surrogate gap, or just past it.
  // Only the empty view gives nullopt with nothing taken; a cut sequence such as E2 82 loses its
  // first byte alone.
  const Case cases[] = {
      {"ASCII", "a!", U'a', 1},
      {"two bytes", "\xC3\xA9z", U'\u00E9', 2},
      {"three bytes", "\xE2\x96\x91", U'\u2591', 3},
      {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"the last of one byte", "\x7F", U'\x7F', 1},
      {"the first of two bytes", "\xC2\x80", U'\u0080', 2},
      {"the last of two bytes", "\xDF\xBF", U'\u07FF', 2},
      {"the first of three bytes", "\xE0\xA0\x80", U'\u0800', 3},
      {"just below the surrogates", "\xED\x9F\xBF", U'\uD7FF', 3},
      {"just above the surrogates", "\xEE\x80\x80", U'\uE000', 3},
      {"the first of four bytes", "\xF0\x90\x80\x80", U'\U00010000', 4},
      {"the last code point", "\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
      {"overlong '/' in two bytes", "\xC0\xAF", std::nullopt, 1},
      {"overlong in two bytes, the largest", "\xC1\xBF", std::nullopt, 1},
      {"overlong '/' in three bytes", "\xE0\x80\xAF", std::nullopt, 1},
      {"overlong U+07FF in three bytes", "\xE0\x9F\xBF", std::nullopt, 1},
      {"overlong '/' in four bytes", "\xF0\x80\x80\xAF", std::nullopt, 1},
      {"overlong U+FFFF in four bytes", "\xF0\x8F\xBF\xBF", std::nullopt, 1},
      {"the first surrogate", "\xED\xA0\x80", std::nullopt, 1},
      {"the last surrogate", "\xED\xBF\xBF", std::nullopt, 1},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", std::nullopt, 1},
      {"a lead beyond U+10FFFF", "\xF5\x80\x80\x80", std::nullopt, 1},
      {"a stray continuation", "\x80z", std::nullopt, 1},
      {"a cut sequence", "\xE2\x82", std::nullopt, 1},
      {"a continuation missing", "\xC3z", std::nullopt, 1},
      {"a five-byte lead", "\xF8\x88\x80\x80\x80", std::nullopt, 1},
      {"no UTF-8 byte at all", "\xFF", std::nullopt, 1},
      {"nothing", "", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string_view text = c.bytes;
    EXPECT_EQ(TakeUtf8Character(text), c.character);
    // The call above has already moved the front of text, so the difference in size is what it
    // took.
    EXPECT_EQ(c.bytes.size() - text.size(), c.taken);
  }
}

// Whatever the bytes, one character or one byte goes at a time, and no character hides in the
// rest of a malformed sequence.
TEST(TakeUtf8Character, MalformedBytesNeverGiveACharacterOfTheirOwn) {
  std::string_view text = "\xE0\x80\xAF\xC0\xAF\xED\xA0\x80z";
  std::u32string characters;
  // This ends only if each call takes at least one byte: the eight malformed bytes go one by one,
  // then z.
  while (!text.empty()) {
    if (const auto character = TakeUtf8Character(text)) characters += *character;
  }
  EXPECT_EQ(characters, U"z");
}

TEST(Cp437, EveryCharacterGoesToUtf8AndBack) {
  for (int byte = 1; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const std::string utf8 = Cp437ToUtf8(std::string(1, static_cast<char>(byte)));
    std::string_view text = utf8;
    const auto character = TakeUtf8Character(text);
    ASSERT_TRUE(character);
    // One byte must give exactly one character, and since each comes back as its own byte, no two
    // bytes share a character.
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(UnicodeToCp437(*character), byte);
  }
}

}  // namespace
}  // namespace zoomling
