#pragma once
// Code page 437, the PC's character set, and its Unicode equivalents.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zoomling {

char32_t Cp437ToUnicode(std::uint8_t byte);  // 0..31 as the PC shows them (smileys, arrows, ...)
std::optional<std::uint8_t> UnicodeToCp437(char32_t code_point);
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace zoomling
