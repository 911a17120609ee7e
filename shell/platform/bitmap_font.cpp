/*
 * Finds a character's pixel rows by its code; the spans view the font tables and copy nothing.
 */
#include "shell/platform/bitmap_font.h"

#include "shell/platform/fonts/font_data.h"

namespace zoomling {

std::span<const std::uint8_t, kSmallGlyphHeight> SmallGlyph(std::uint8_t code) { return font_data::kSmallGlyphs[code]; }

std::span<const std::uint8_t, kTextGlyphHeight> TextGlyph(std::uint8_t code) { return font_data::kTextGlyphs[code]; }

}  // namespace zoomling
