#pragma once
// The stroked fonts: each glyph a set of polylines on a grid where capitals stand 21 units
// tall, y growing downwards.

#include <cstdint>
#include <optional>
#include <span>

namespace zoomling {

struct StrokePoint {
  std::int8_t x = 0;
  std::int8_t y = 0;
  bool pen_down = false;  // false: a new stroke starts here
};

struct StrokeGlyph {
  int left = 0;  // the glyph's box: it advances the pen by right - left
  int right = 0;
  std::span<const StrokePoint> points;
};

// Where capitals start and stand on the grid, shared by every stroked font.
inline constexpr int kStrokeCapTop = -12;
inline constexpr int kStrokeBaseline = 9;

// font: 1 triplex, 2 small, 3 sans-serif, 4 gothic. Nothing for a byte the font lacks.
std::optional<StrokeGlyph> FindStrokeGlyph(int font, std::uint8_t code);

}  // namespace zoomling
