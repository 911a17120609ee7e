#pragma once
// Code page 437, the PC's character set, its Unicode equivalents, and UTF-8 both ways.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zoomling {

char32_t Cp437ToUnicode(std::uint8_t byte);  // 0..31 as the PC shows them (smileys, arrows, ...)
std::optional<std::uint8_t> UnicodeToCp437(char32_t code_point);
std::string Cp437ToUtf8(std::string_view bytes);

// Takes one character from the front of UTF-8 text. A byte that begins no well-formed character
// (a stray or cut sequence, an overlong form, a surrogate, a code point beyond U+10FFFF) gives
// nothing, and only that byte is taken.
std::optional<char32_t> TakeUtf8Character(std::string_view& text);

}  // namespace zoomling
