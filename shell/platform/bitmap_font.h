#pragma once
// The PC's code page 437 character shapes: the 8 x 8 graphics font and the 8 x 16 text-mode face.
// Row by row from the top; bit 7 is the leftmost pixel.

#include <cstdint>
#include <span>

namespace zoomling {

inline constexpr int kBitmapGlyphWidth = 8;
inline constexpr int kSmallGlyphHeight = 8;
inline constexpr int kTextGlyphHeight = 16;

std::span<const std::uint8_t, kSmallGlyphHeight> SmallGlyph(std::uint8_t code);
std::span<const std::uint8_t, kTextGlyphHeight> TextGlyph(std::uint8_t code);

}  // namespace zoomling
