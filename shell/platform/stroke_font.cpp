/*
 * Looks up a glyph by font number and character code, returning its box and a view into the shared
 * point table, not a copy.
 */
#include "shell/platform/stroke_font.h"

#include "shell/platform/fonts/font_data.h"

namespace zoomling {

std::optional<StrokeGlyph> FindStrokeGlyph(int font, std::uint8_t code) {
  if (font < 1 || font > font_data::kStrokeFontCount) return std::nullopt;
  // Signed, so a code below the first glyph turns negative and is refused.
  const int index = code - font_data::kFirstStrokeCode;
  if (index < 0 || index >= font_data::kStrokeGlyphCount) return std::nullopt;
  const font_data::StrokeGlyphEntry& entry =
      font_data::kStrokeGlyphs[static_cast<std::size_t>(font - 1)][static_cast<std::size_t>(index)];
  return StrokeGlyph{entry.left, entry.right, font_data::kStrokePoints.subspan(entry.first_point, entry.point_count)};
}

}  // namespace zoomling
