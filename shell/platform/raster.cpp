#include "shell/platform/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

namespace zoomling {
namespace {

// Products of two coordinate distances and two radii need more than 64 bits.
__extension__ typedef __int128 Wide;

// Radii beyond this (over a billion pixels) are drawn at this size, which keeps the exact
// arithmetic within 128 bits.
constexpr std::int64_t kMaxRadius = std::int64_t{1} << 30;
// Integer degrees meet pixel directions computed in floating point; a hair of slack keeps the
// pixels that lie exactly on an arc's end.
constexpr double kDirectionSlack = 1e-9;
constexpr int kHalfTurnDeg = 180;

double Radians(double degrees) { return degrees * std::numbers::pi / kHalfTurnDeg; }

bool Inside(const Frame& frame, std::int64_t x, std::int64_t y) {
  return x >= 0 && y >= 0 && x < frame.width && y < frame.height;
}

void Put(const Frame& frame, std::int64_t x, std::int64_t y, std::uint8_t color) {
  frame.pixels[y * frame.width + x] = color;
}

void Span(const Frame& frame, std::int64_t y, std::int64_t x1, std::int64_t x2, std::uint8_t color) {
  if (y < 0 || y >= frame.height) return;
  x1 = std::max<std::int64_t>(x1, 0);
  x2 = std::min<std::int64_t>(x2, frame.width - 1);
  if (x1 > x2) return;
  std::memset(frame.pixels + y * frame.width + x1, color, static_cast<std::size_t>(x2 - x1 + 1));
}

Wide FloorDiv(Wide numerator, Wide divisor) {  // divisor > 0
  Wide quotient = numerator / divisor;
  if (numerator % divisor != 0 && numerator < 0) --quotient;
  return quotient;
}

Wide CeilDiv(Wide numerator, Wide divisor) { return -FloorDiv(-numerator, divisor); }

// Steps the major coordinate a from a0 through a0 + steps; the minor coordinate moves by
// minor_sign * round(i * rise / steps), halves upwards. The steps are first cut down to those
// that land inside the frame, so a line across the whole int range costs no more than one
// across the screen.
template <typename PlotFn>
void WalkLine(std::int64_t a0, std::int64_t b0, std::int64_t steps, std::int64_t rise, int minor_sign,
              std::int64_t a_limit, std::int64_t b_limit, PlotFn plot) {
  Wide first = std::max<Wide>(0, -Wide{a0});
  Wide last = std::min<Wide>(steps, Wide{a_limit} - 1 - a0);
  Wide lowest_offset = minor_sign > 0 ? -Wide{b0} : Wide{b0} - (b_limit - 1);
  Wide highest_offset = minor_sign > 0 ? Wide{b_limit} - 1 - b0 : Wide{b0};
  lowest_offset = std::max<Wide>(lowest_offset, 0);
  highest_offset = std::min<Wide>(highest_offset, rise);
  if (lowest_offset > highest_offset || first > last) return;
  if (steps == 0) {
    plot(a0, b0);
    return;
  }
  const Wide twice_steps = Wide{2} * steps;
  if (rise > 0) {
    first = std::max(first, CeilDiv(twice_steps * lowest_offset - steps, Wide{2} * rise));
    last = std::min(last, CeilDiv(twice_steps * (highest_offset + 1) - steps, Wide{2} * rise) - 1);
  }
  if (first > last) return;
  const Wide start = Wide{2} * first * rise + steps;
  auto offset = static_cast<std::int64_t>(start / twice_steps);
  auto remainder = static_cast<std::int64_t>(start % twice_steps);
  const auto twice_steps_64 = static_cast<std::int64_t>(twice_steps);
  for (auto i = static_cast<std::int64_t>(first); i <= static_cast<std::int64_t>(last); ++i) {
    plot(a0 + i, b0 + minor_sign * offset);
    remainder += 2 * rise;
    if (remainder >= twice_steps_64) {
      remainder -= twice_steps_64;
      ++offset;
    }
  }
}

std::uint64_t SquareRootFloor(std::uint64_t value) {
  auto root = static_cast<std::uint64_t>(std::sqrt(static_cast<long double>(value)));
  while (root > 0 && root * root > value) --root;
  while ((root + 1) * (root + 1) <= value) ++root;
  return root;
}

// The rows of an ellipse: how far each row reaches either side of the centre.
class EllipseRows {
 public:
  EllipseRows(int x_radius, int y_radius)
      : x_radius_(std::min<std::int64_t>(x_radius, kMaxRadius)),
        y_radius_(std::min<std::int64_t>(y_radius, kMaxRadius)),
        x_diameter_(2 * x_radius_ + 1),
        y_diameter_(2 * y_radius_ + 1) {}

  std::int64_t y_radius() const { return y_radius_; }

  // -1 for rows beyond the ellipse. The widest dx with 4 dx^2 Y^2 + 4 dy^2 X^2 <= X^2 Y^2,
  // X and Y being the diameters 2r + 1.
  std::int64_t HalfWidth(std::int64_t row_offset) const {
    const std::int64_t dy = row_offset < 0 ? -row_offset : row_offset;
    if (dy > y_radius_) return -1;
    const Wide x_squared = Wide{x_diameter_} * x_diameter_;
    const Wide y_squared = Wide{y_diameter_} * y_diameter_;
    const Wide reach = x_squared * (y_squared - Wide{4} * dy * dy) / (Wide{4} * y_squared);
    return static_cast<std::int64_t>(SquareRootFloor(static_cast<std::uint64_t>(reach)));
  }

  // The direction of a pixel in the ellipse's own terms, so that a circle's arcs meet the
  // screen's angles and an ellipse's arcs its quadrants.
  bool OnArc(const Arc& arc, std::int64_t dx, std::int64_t dy_down) const {
    return arc.Contains(static_cast<double>(dx) * static_cast<double>(y_diameter_),
                        static_cast<double>(-dy_down) * static_cast<double>(x_diameter_));
  }

 private:
  std::int64_t x_radius_;
  std::int64_t y_radius_;
  std::int64_t x_diameter_;
  std::int64_t y_diameter_;
};

// Calls visit(y, dy) for each frame row the ellipse covers.
template <typename VisitFn>
void ForEachRow(const Frame& frame, Point centre, const EllipseRows& rows, VisitFn visit) {
  const std::int64_t top = std::max<std::int64_t>(0, centre.y - rows.y_radius());
  const std::int64_t bottom = std::min<std::int64_t>(frame.height - 1, centre.y + rows.y_radius());
  for (std::int64_t y = top; y <= bottom; ++y) visit(y, y - centre.y);
}

void ArcSpan(const Frame& frame, Point centre, const EllipseRows& rows, const Arc& arc, std::int64_t y, std::int64_t x1,
             std::int64_t x2, std::uint8_t color) {
  if (arc.Full()) {
    Span(frame, y, x1, x2, color);
    return;
  }
  x1 = std::max<std::int64_t>(x1, 0);
  x2 = std::min<std::int64_t>(x2, frame.width - 1);
  for (std::int64_t x = x1; x <= x2; ++x) {
    const std::int64_t dx = x - centre.x;
    const std::int64_t dy = y - centre.y;
    // All arcs meet at the centre of an ellipse without width.
    if ((dx == 0 && dy == 0) || rows.OnArc(arc, dx, dy)) Put(frame, x, y, color);
  }
}

}  // namespace

Arc Arc::Between(int start_deg, int end_deg) {
  const std::int64_t difference = std::int64_t{end_deg} - start_deg;
  Arc arc;
  arc.start_deg_ = ((start_deg % kFullTurnDeg) + kFullTurnDeg) % kFullTurnDeg;
  const bool whole_turns = difference != 0 && difference % kFullTurnDeg == 0;
  arc.span_deg_ =
      whole_turns ? kFullTurnDeg : static_cast<int>(((difference % kFullTurnDeg) + kFullTurnDeg) % kFullTurnDeg);
  const double start = Radians(arc.start_deg_);
  const double end = Radians(arc.start_deg_ + arc.span_deg_);
  const double middle = Radians(arc.start_deg_ + arc.span_deg_ / 2.0);
  arc.start_x_ = std::cos(start), arc.start_y_ = std::sin(start);
  arc.end_x_ = std::cos(end), arc.end_y_ = std::sin(end);
  arc.middle_x_ = std::cos(middle), arc.middle_y_ = std::sin(middle);
  return arc;
}

// Sides of the arc's end rays instead of angles: two products a pixel, no trigonometry.
bool Arc::Contains(double x, double y) const {
  if (Full()) return true;
  const double slack = kDirectionSlack * (std::abs(x) + std::abs(y));
  const double past_start = start_x_ * y - start_y_ * x;  // > 0: counter-clockwise of the start
  const double before_end = x * end_y_ - y * end_x_;      // > 0: clockwise of the end
  if (span_deg_ <= kHalfTurnDeg) {
    // The middle keeps a narrow arc from also taking the rays opposite its own.
    return past_start >= -slack && before_end >= -slack && x * middle_x_ + y * middle_y_ >= -slack;
  }
  // A wide arc is everything outside the narrow gap between its end and its start.
  return !(past_start < -slack && before_end < -slack);
}

void PlotPixel(Frame frame, std::int64_t x, std::int64_t y, std::uint8_t color) {
  if (Inside(frame, x, y)) Put(frame, x, y, color);
}

void DrawLine(Frame frame, Point from, Point to, std::uint8_t color) {
  const std::int64_t dx = to.x - from.x;
  const std::int64_t dy = to.y - from.y;
  const std::int64_t run = dx < 0 ? -dx : dx;
  const std::int64_t rise = dy < 0 ? -dy : dy;
  // Always walked from the same end, so a line drawn backwards sets the same pixels.
  if (run >= rise) {
    if (dx < 0) std::swap(from, to);
    const int sign = to.y < from.y ? -1 : 1;
    WalkLine(from.x, from.y, run, rise, sign, frame.width, frame.height,
             [&](std::int64_t x, std::int64_t y) { PlotPixel(frame, x, y, color); });
  } else {
    if (dy < 0) std::swap(from, to);
    const int sign = to.x < from.x ? -1 : 1;
    WalkLine(from.y, from.x, rise, run, sign, frame.height, frame.width,
             [&](std::int64_t y, std::int64_t x) { PlotPixel(frame, x, y, color); });
  }
}

void FillRect(Frame frame, Point corner, Point opposite_corner, std::uint8_t color) {
  const std::int64_t top = std::min(corner.y, opposite_corner.y);
  const std::int64_t bottom = std::max(corner.y, opposite_corner.y);
  const std::int64_t left = std::min(corner.x, opposite_corner.x);
  const std::int64_t right = std::max(corner.x, opposite_corner.x);
  for (std::int64_t y = std::max<std::int64_t>(top, 0); y <= std::min<std::int64_t>(bottom, frame.height - 1); ++y) {
    Span(frame, y, left, right, color);
  }
}

void DrawEllipseArc(Frame frame, Point centre, int x_radius, int y_radius, Arc arc, std::uint8_t color) {
  if (x_radius < 0 || y_radius < 0) return;
  const EllipseRows rows(x_radius, y_radius);
  ForEachRow(frame, centre, rows, [&](std::int64_t y, std::int64_t dy) {
    const std::int64_t reach = rows.HalfWidth(dy);
    const std::int64_t farther_reach = rows.HalfWidth((dy < 0 ? -dy : dy) + 1);
    // The outline pixels of this row: those whose neighbour away from the centre row is outside.
    const std::int64_t inner = std::min(farther_reach + 1, reach);
    ArcSpan(frame, centre, rows, arc, y, centre.x + inner, centre.x + reach, color);
    ArcSpan(frame, centre, rows, arc, y, centre.x - reach, centre.x - inner, color);
  });
}

void FillEllipseArea(Frame frame, Point centre, int x_radius, int y_radius, std::uint8_t color) {
  if (x_radius < 0 || y_radius < 0) return;
  const EllipseRows rows(x_radius, y_radius);
  ForEachRow(frame, centre, rows, [&](std::int64_t y, std::int64_t dy) {
    const std::int64_t reach = rows.HalfWidth(dy);
    Span(frame, y, centre.x - reach, centre.x + reach, color);
  });
}

void FillEllipseSector(Frame frame, Point centre, int x_radius, int y_radius, Arc arc, std::uint8_t color) {
  if (x_radius < 0 || y_radius < 0) return;
  const EllipseRows rows(x_radius, y_radius);
  ForEachRow(frame, centre, rows, [&](std::int64_t y, std::int64_t dy) {
    const std::int64_t reach = rows.HalfWidth(dy);
    ArcSpan(frame, centre, rows, arc, y, centre.x - reach, centre.x + reach, color);
  });
}

Point EllipsePoint(Point centre, int x_radius, int y_radius, int angle_deg) {
  const double angle = Radians(angle_deg);
  const double x_reach = static_cast<double>(std::min<std::int64_t>(x_radius, kMaxRadius));
  const double y_reach = static_cast<double>(std::min<std::int64_t>(y_radius, kMaxRadius));
  return {centre.x + std::llround(x_reach * std::cos(angle)), centre.y - std::llround(y_reach * std::sin(angle))};
}

void FloodFillRegion(Frame frame, Point seed, std::uint8_t border_color, std::uint8_t fill_color) {
  if (!Inside(frame, seed.x, seed.y)) return;
  const int width = frame.width;
  const std::uint8_t* pixels = frame.pixels;
  // Filled pixels are remembered apart from their colour, which may be anything but the border.
  std::vector<bool> filled(static_cast<std::size_t>(width) * static_cast<std::size_t>(frame.height), false);
  auto fillable = [&](int x, int y) {
    const auto at = static_cast<std::size_t>(y * width + x);
    return !filled[at] && pixels[at] != border_color;
  };
  std::vector<std::pair<int, int>> seeds{{static_cast<int>(seed.x), static_cast<int>(seed.y)}};
  while (!seeds.empty()) {
    const auto [x, y] = seeds.back();
    seeds.pop_back();
    if (!fillable(x, y)) continue;
    int left = x;
    while (left > 0 && fillable(left - 1, y)) --left;
    int right = x;
    while (right < width - 1 && fillable(right + 1, y)) ++right;
    Span(frame, y, left, right, fill_color);
    std::fill_n(filled.begin() + static_cast<std::ptrdiff_t>(y) * width + left, right - left + 1, true);
    for (const int next_y : {y - 1, y + 1}) {
      if (next_y < 0 || next_y >= frame.height) continue;
      bool in_run = false;
      for (int next_x = left; next_x <= right; ++next_x) {
        const bool open = fillable(next_x, next_y);
        if (open && !in_run) seeds.emplace_back(next_x, next_y);
        in_run = open;
      }
    }
  }
}

}  // namespace zoomling
