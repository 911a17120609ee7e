#pragma once
// The font tables that the font generator writes at build time.

#include <array>
#include <cstdint>
#include <span>

#include "shell/platform/bitmap_font.h"
#include "shell/platform/stroke_font.h"

namespace zoomling::font_data {

inline constexpr int kGlyphCount = 256;
inline constexpr int kStrokeFontCount = 4;  // triplex, small, sans-serif, gothic
inline constexpr int kFirstStrokeCode = 32;
inline constexpr int kStrokeGlyphCount = 95;  // the printable ASCII range

struct StrokeGlyphEntry {
  std::int8_t left = 0;
  std::int8_t right = 0;
  std::uint16_t first_point = 0;
  std::uint16_t point_count = 0;
};

extern const std::array<std::array<std::uint8_t, kSmallGlyphHeight>, kGlyphCount> kSmallGlyphs;
extern const std::array<std::array<std::uint8_t, kTextGlyphHeight>, kGlyphCount> kTextGlyphs;
extern const std::array<std::array<StrokeGlyphEntry, kStrokeGlyphCount>, kStrokeFontCount> kStrokeGlyphs;
extern const std::span<const StrokePoint> kStrokePoints;

}  // namespace zoomling::font_data
