#include "shell/platform/raster.h"

#include <algorithm>
#include <array>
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

// Rows from y1 to y2 (either order) drawn into, as far as they lie inside the frame.
void MarkRows(const Frame& frame, std::int64_t y1, std::int64_t y2) {
  if (frame.changed_rows == nullptr) return;
  const std::int64_t top = std::max<std::int64_t>(std::min(y1, y2), 0);
  const std::int64_t bottom = std::min<std::int64_t>(std::max(y1, y2), frame.height - 1);
  if (top <= bottom) std::memset(frame.changed_rows + top, 1, static_cast<std::size_t>(bottom - top + 1));
}

void Put(const Frame& frame, std::int64_t x, std::int64_t y, std::uint8_t color) {
  frame.pixels[y * frame.width + x] = color;
  if (frame.changed_rows != nullptr) frame.changed_rows[y] = 1;
  if (frame.work != nullptr) ++frame.work->pixels_set;
}

void Span(const Frame& frame, std::int64_t y, std::int64_t x1, std::int64_t x2, std::uint8_t color) {
  if (y < 0 || y >= frame.height) return;
  x1 = std::max<std::int64_t>(x1, 0);
  x2 = std::min<std::int64_t>(x2, frame.width - 1);
  if (x1 > x2) return;
  std::memset(frame.pixels + y * frame.width + x1, color, static_cast<std::size_t>(x2 - x1 + 1));
  if (frame.changed_rows != nullptr) frame.changed_rows[y] = 1;
  if (frame.work != nullptr) {
    frame.work->span_pixels += static_cast<std::uint64_t>(x2 - x1 + 1);
    ++frame.work->spans;
  }
}

template <typename Int>
Int FloorDiv(Int numerator, Int divisor) {  // divisor > 0
  Int quotient = numerator / divisor;
  if (numerator % divisor != 0 && numerator < 0) --quotient;
  return quotient;
}

template <typename Int>
Int CeilDiv(Int numerator, Int divisor) {
  return -FloorDiv<Int>(-numerator, divisor);
}

// The part of a line that lands inside the frame: steps first ... last, and where the minor
// coordinate stands at the first (offset, and the error term as a remainder of 2 * steps).
struct LineWalk {
  std::int64_t first = 0;
  std::int64_t last = -1;
  std::int64_t offset = 0;
  std::int64_t remainder = 0;
};

// The minor coordinate moves by minor_sign * round(i * rise / steps), halves upwards. The steps
// are cut down to those that land inside the frame, so a line across the whole int range costs
// no more than one across the screen. Int holds every product of two coordinate distances.
template <typename Int>
LineWalk ClipLine(std::int64_t a0, std::int64_t b0, std::int64_t steps, std::int64_t rise, int minor_sign,
                  std::int64_t a_limit, std::int64_t b_limit) {
  Int first = std::max<Int>(0, -Int{a0});
  Int last = std::min<Int>(steps, Int{a_limit} - 1 - a0);
  Int lowest_offset = minor_sign > 0 ? -Int{b0} : Int{b0} - (b_limit - 1);
  Int highest_offset = minor_sign > 0 ? Int{b_limit} - 1 - b0 : Int{b0};
  lowest_offset = std::max<Int>(lowest_offset, 0);
  highest_offset = std::min<Int>(highest_offset, rise);
  if (lowest_offset > highest_offset || first > last) return {};
  if (steps == 0) return {0, 0, 0, 0};
  const Int twice_steps = Int{2} * steps;
  if (rise > 0) {
    first = std::max(first, CeilDiv<Int>(twice_steps * lowest_offset - steps, Int{2} * rise));
    last = std::min(last, CeilDiv<Int>(twice_steps * (highest_offset + 1) - steps, Int{2} * rise) - 1);
  }
  if (first > last) return {};
  const Int start = Int{2} * first * rise + steps;
  return {static_cast<std::int64_t>(first), static_cast<std::int64_t>(last),
          static_cast<std::int64_t>(start / twice_steps), static_cast<std::int64_t>(start % twice_steps)};
}

// Lines whose coordinates and lengths stay below this (every line the game draws) clip in 64-bit
// arithmetic; longer ones need 128 bits.
constexpr std::int64_t kShortLineLimit = std::int64_t{1} << 28;

// Steps the major coordinate a from a0 through a0 + steps, setting the pixels inside the frame.
// A step along a moves major_stride bytes through the frame, one along b minor_stride. Built into
// each of DrawLine's two directions: most lines are a few pixels long, and there one stride is 1.
[[gnu::always_inline]] inline void WalkLine(const Frame& frame, std::int64_t a0, std::int64_t b0, std::int64_t steps,
                                            std::int64_t rise, int minor_sign, std::int64_t a_limit,
                                            std::int64_t b_limit, std::int64_t major_stride, std::int64_t minor_stride,
                                            std::uint8_t color) {
  // Most lines lie wholly inside the frame: nothing to clip, and a remainder of half a step.
  const bool inside = a0 >= 0 && a0 + steps < a_limit && b0 >= 0 && b0 < b_limit && b0 + minor_sign * rise >= 0 &&
                      b0 + minor_sign * rise < b_limit;
  const bool short_line = steps < kShortLineLimit && rise < kShortLineLimit && a0 > -kShortLineLimit &&
                          a0 < kShortLineLimit && b0 > -kShortLineLimit && b0 < kShortLineLimit;
  const LineWalk walk = inside       ? LineWalk{0, steps, 0, steps}
                        : short_line ? ClipLine<std::int64_t>(a0, b0, steps, rise, minor_sign, a_limit, b_limit)
                                     : ClipLine<Wide>(a0, b0, steps, rise, minor_sign, a_limit, b_limit);
  if (walk.first > walk.last) return;
  if (frame.work != nullptr) frame.work->pixels_set += static_cast<std::uint64_t>(walk.last - walk.first + 1);
  // Along a row the minor coordinate is the row, and it goes no further than the line's end.
  if (major_stride == 1) {
    MarkRows(frame, b0 + minor_sign * walk.offset, b0 + minor_sign * rise);
  } else {
    MarkRows(frame, a0 + walk.first, a0 + walk.last);
  }
  // Every pixel from here on is inside the frame: the clipping above is exact.
  std::int64_t at = (a0 + walk.first) * major_stride + (b0 + minor_sign * walk.offset) * minor_stride;
  const std::int64_t minor_step = minor_sign * minor_stride;
  const std::int64_t twice_steps = 2 * steps;
  const std::int64_t twice_rise = 2 * rise;
  std::int64_t remainder = walk.remainder;
  std::uint8_t* const pixels = frame.pixels;
  if (rise == 0) {
    // Rows and columns, such as the arena's walls, take no minor steps.
    if (major_stride == 1) {
      std::memset(pixels + at, color, static_cast<std::size_t>(walk.last - walk.first + 1));
      return;
    }
    for (std::int64_t i = walk.first; i <= walk.last; ++i, at += major_stride) pixels[at] = color;
    return;
  }
  for (std::int64_t i = walk.first; i <= walk.last; ++i) {
    pixels[at] = color;
    at += major_stride;
    remainder += twice_rise;
    if (remainder >= twice_steps) {
      remainder -= twice_steps;
      at += minor_step;
    }
  }
}

// The starting guess is within a few units for every argument; the loops make it exact.
std::uint64_t SquareRootFloor(std::uint64_t value) {
  auto root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(value)));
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
    if (Small()) {
      const std::int64_t y_squared = y_diameter_ * y_diameter_;
      const std::int64_t reach = x_diameter_ * x_diameter_ * (y_squared - 4 * dy * dy) / (4 * y_squared);
      return static_cast<std::int64_t>(SquareRootFloor(static_cast<std::uint64_t>(reach)));
    }
    const Wide x_squared = Wide{x_diameter_} * x_diameter_;
    const Wide y_squared = Wide{y_diameter_} * y_diameter_;
    const Wide reach = x_squared * (y_squared - Wide{4} * dy * dy) / (Wide{4} * y_squared);
    return static_cast<std::int64_t>(SquareRootFloor(static_cast<std::uint64_t>(reach)));
  }

  // The same, given the reach of the row next to it: a small ellipse's rows differ by a few
  // pixels, found by stepping instead of dividing and taking a square root.
  std::int64_t HalfWidthNextTo(std::int64_t row_offset, std::int64_t neighbour_reach) const {
    const std::int64_t dy = row_offset < 0 ? -row_offset : row_offset;
    if (!Small() || neighbour_reach < 0 || dy > y_radius_) return HalfWidth(row_offset);
    const std::int64_t x_squared = x_diameter_ * x_diameter_;
    const std::int64_t y_squared = y_diameter_ * y_diameter_;
    const std::int64_t room = x_squared * (y_squared - 4 * dy * dy);
    auto inside = [&](std::int64_t dx) { return 4 * dx * dx * y_squared <= room; };
    std::int64_t reach = neighbour_reach;
    while (reach > 0 && !inside(reach)) --reach;
    while (inside(reach + 1)) ++reach;
    return reach;
  }

  // The direction of a pixel in the ellipse's own terms, so that a circle's arcs meet the
  // screen's angles and an ellipse's arcs its quadrants.
  bool OnArc(const Arc& arc, std::int64_t dx, std::int64_t dy_down) const {
    return arc.Contains(DirectionX(dx), DirectionY(dy_down));
  }
  bool OnSide(const Arc& arc, Arc::Side side, std::int64_t dx, std::int64_t dy_down) const {
    return arc.OnSide(side, DirectionX(dx), DirectionY(dy_down));
  }

 private:
  bool Small() const { return x_diameter_ < kSmallDiameter && y_diameter_ < kSmallDiameter; }
  double DirectionX(std::int64_t dx) const { return static_cast<double>(dx) * static_cast<double>(y_diameter_); }
  double DirectionY(std::int64_t dy_down) const {
    return static_cast<double>(-dy_down) * static_cast<double>(x_diameter_);
  }

  // Below this both diameters' squares multiply within 64 bits.
  static constexpr std::int64_t kSmallDiameter = std::int64_t{1} << 15;

  std::int64_t x_radius_;
  std::int64_t y_radius_;
  std::int64_t x_diameter_;
  std::int64_t y_diameter_;
};

// Calls visit(y, dy, reach, farther_reach) for each frame row the ellipse covers: the row's
// HalfWidth and that of its neighbour on the side away from the centre row.
template <typename VisitFn>
void ForEachRow(const Frame& frame, Point centre, const EllipseRows& rows, VisitFn visit) {
  const std::int64_t top = std::max<std::int64_t>(0, centre.y - rows.y_radius());
  const std::int64_t bottom = std::min<std::int64_t>(frame.height - 1, centre.y + rows.y_radius());
  if (top > bottom) return;
  std::int64_t above = rows.HalfWidth(top - centre.y - 1);
  std::int64_t here = rows.HalfWidthNextTo(top - centre.y, above);
  for (std::int64_t y = top; y <= bottom; ++y) {
    const std::int64_t dy = y - centre.y;
    const std::int64_t below = rows.HalfWidthNextTo(dy + 1, here);
    visit(y, dy, here, dy <= 0 ? above : below);
    above = here;
    here = below;
  }
}

// The last few layouts built, by what they were built for: the game draws the same few shapes over
// and over (the figures' circles every frame, the title's slice every pass). It draws from one
// thread.
template <typename Key, typename Layout>
class RecentLayouts {
 public:
  template <typename BuildFn>
  const Layout& Of(const Key& key, BuildFn build) {
    for (const Entry& entry : entries_) {
      if (entry.built && entry.key == key) return entry.layout;
    }
    Entry& entry = entries_[next_];
    next_ = (next_ + 1) % entries_.size();
    entry.built = false;  // until the build is whole
    entry.key = key;
    build(entry.layout);
    entry.built = true;
    return entry.layout;
  }

 private:
  struct Entry {
    bool built = false;
    Key key{};
    Layout layout;
  };
  std::array<Entry, 4> entries_;
  std::size_t next_ = 0;
};

// The pixels of a whole outline as DrawEllipseArc lays it out row by row, as offsets from the centre
// in a frame of a given width. Where a row's two runs meet, the pixel is listed twice, as they
// both count it.
struct OutlineKey {
  int x_radius = -1;
  int y_radius = -1;
  int width = 0;
  friend bool operator==(const OutlineKey&, const OutlineKey&) = default;
};

struct Outline {
  std::vector<std::int64_t> offsets;
  std::uint64_t runs = 0;
};

// Radii up to this many pixels are kept.
constexpr int kLargestKeptOutlineRadius = 64;

void LayOutOutline(const OutlineKey& key, Outline& outline) {
  outline.offsets.clear();
  outline.runs = 0;
  // The general layout on a frame that just holds the ellipse, so nothing is clipped.
  const Frame bounds{nullptr, 2 * key.x_radius + 1, 2 * key.y_radius + 1};
  const EllipseRows rows(key.x_radius, key.y_radius);
  ForEachRow(bounds, {key.x_radius, key.y_radius}, rows,
             [&](std::int64_t, std::int64_t dy, std::int64_t reach, std::int64_t farther_reach) {
               const std::int64_t inner = std::min(farther_reach + 1, reach);
               for (std::int64_t dx = inner; dx <= reach; ++dx) outline.offsets.push_back(dy * key.width + dx);
               for (std::int64_t dx = -reach; dx <= -inner; ++dx) outline.offsets.push_back(dy * key.width + dx);
               outline.runs += 2;
             });
}

// Pixels first ... last of a row; none when first > last.
struct Run {
  std::int64_t first = 0;
  std::int64_t last = -1;
};

// The part of a run where a test holds that changes at most once along it: all of it, none, a
// leading part or a trailing part, found by halving instead of testing every pixel.
template <typename TestFn>
Run Holding(Run run, TestFn test) {
  if (run.first > run.last) return run;
  const bool at_first = test(run.first);
  if (at_first == test(run.last)) return at_first ? run : Run{};
  std::int64_t same = run.first;
  std::int64_t changed = run.last;
  while (changed - same > 1) {
    const std::int64_t middle = same + (changed - same) / 2;
    (test(middle) == at_first ? same : changed) = middle;
  }
  return at_first ? Run{run.first, same} : Run{changed, run.last};
}

struct ArcPiece {
  std::int64_t y = 0;
  std::int64_t first = 0;
  std::int64_t last = 0;
  bool alone = false;  // a pixel set by itself, not a run of a row
};

// The runs and single pixels of an arc or sector, in the order they are set. A run is clipped
// when it is drawn, as it was laid out for that frame.
struct ArcLayout {
  std::vector<ArcPiece> pieces;
  void SetRun(std::int64_t y, std::int64_t first, std::int64_t last) { pieces.push_back({y, first, last, false}); }
  void SetPixel(std::int64_t x, std::int64_t y) { pieces.push_back({y, x, x, true}); }
};

// Everything an arc's layout on a frame depends on.
struct ArcKey {
  int width = 0;
  int height = 0;
  Point centre;
  int x_radius = 0;
  int y_radius = 0;
  int start_deg = 0;
  int end_deg = 0;
  friend bool operator==(const ArcKey&, const ArcKey&) = default;
};

void DrawLayout(const Frame& frame, const ArcLayout& layout, std::uint8_t color) {
  for (const ArcPiece& piece : layout.pieces) {
    if (piece.alone) {
      Put(frame, piece.first, piece.y, color);
    } else {
      Span(frame, piece.y, piece.first, piece.last, color);
    }
  }
}

// An arc or sector is laid out once for its frame and kept: finding where each row crosses an
// arc's ends takes many direction tests.
template <typename LayOutFn>
void DrawKept(RecentLayouts<ArcKey, ArcLayout>& layouts, const Frame& frame, Point centre, int x_radius, int y_radius,
              const Arc& arc, std::uint8_t color, LayOutFn lay_out) {
  const ArcKey key{frame.width, frame.height, centre, x_radius, y_radius, arc.start_deg(), arc.end_deg()};
  DrawLayout(frame,
             layouts.Of(key,
                        [&](ArcLayout& layout) {
                          layout.pieces.clear();
                          lay_out(layout);
                        }),
             color);
}

// The pixels of a row on one side of the centre that lie on the arc. There each of the arc's
// side tests is a half-plane that the row crosses at most once.
void ArcHalfSpan(ArcLayout& out, Point centre, const EllipseRows& rows, const Arc& arc, std::int64_t y, Run half) {
  const std::int64_t dy = y - centre.y;
  auto on = [&](Arc::Side side, bool wanted) {
    return [&, side, wanted](std::int64_t x) { return rows.OnSide(arc, side, x - centre.x, dy) == wanted; };
  };
  if (arc.Narrow()) {
    Run run = Holding(half, on(Arc::Side::kPastStart, true));
    run = Holding(run, on(Arc::Side::kBeforeEnd, true));
    run = Holding(run, on(Arc::Side::kTowardMiddle, true));
    if (run.first <= run.last) out.SetRun(y, run.first, run.last);
    return;
  }
  Run gap = Holding(half, on(Arc::Side::kPastStart, false));
  gap = Holding(gap, on(Arc::Side::kBeforeEnd, false));
  if (gap.first > gap.last) {
    out.SetRun(y, half.first, half.last);
    return;
  }
  if (half.first < gap.first) out.SetRun(y, half.first, gap.first - 1);
  if (gap.last < half.last) out.SetRun(y, gap.last + 1, half.last);
}

void ArcSpan(ArcLayout& out, const Frame& frame, Point centre, const EllipseRows& rows, const Arc& arc, std::int64_t y,
             std::int64_t x1, std::int64_t x2) {
  if (arc.Full()) {
    out.SetRun(y, x1, x2);
    return;
  }
  x1 = std::max<std::int64_t>(x1, 0);
  x2 = std::min<std::int64_t>(x2, frame.width - 1);
  if (x1 > x2) return;
  ArcHalfSpan(out, centre, rows, arc, y, {x1, std::min(x2, centre.x - 1)});
  ArcHalfSpan(out, centre, rows, arc, y, {std::max(x1, centre.x + 1), x2});
  if (centre.x >= x1 && centre.x <= x2) {
    const std::int64_t dy = y - centre.y;
    // All arcs meet at the centre of an ellipse without width.
    if (dy == 0 || rows.OnArc(arc, 0, dy)) out.SetPixel(centre.x, y);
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
bool Arc::OnSide(Side side, double x, double y) const {
  const double slack = kDirectionSlack * (std::abs(x) + std::abs(y));
  switch (side) {
    case Side::kPastStart:
      return start_x_ * y - start_y_ * x >= -slack;
    case Side::kBeforeEnd:
      return x * end_y_ - y * end_x_ >= -slack;
    case Side::kTowardMiddle:
      return x * middle_x_ + y * middle_y_ >= -slack;
  }
  return false;
}

bool Arc::Contains(double x, double y) const {
  if (Full()) return true;
  if (Narrow()) {
    return OnSide(Side::kPastStart, x, y) && OnSide(Side::kBeforeEnd, x, y) && OnSide(Side::kTowardMiddle, x, y);
  }
  return OnSide(Side::kPastStart, x, y) || OnSide(Side::kBeforeEnd, x, y);
}

void PlotPixel(const Frame& frame, std::int64_t x, std::int64_t y, std::uint8_t color) {
  if (Inside(frame, x, y)) Put(frame, x, y, color);
}

void DrawLine(const Frame& frame, Point from, Point to, std::uint8_t color) {
  const std::int64_t dx = to.x - from.x;
  const std::int64_t dy = to.y - from.y;
  const std::int64_t run = dx < 0 ? -dx : dx;
  const std::int64_t rise = dy < 0 ? -dy : dy;
  // Always walked from the same end, so a line drawn backwards sets the same pixels.
  if (run >= rise) {
    if (dx < 0) std::swap(from, to);
    const int sign = to.y < from.y ? -1 : 1;
    WalkLine(frame, from.x, from.y, run, rise, sign, frame.width, frame.height, 1, frame.width, color);
  } else {
    if (dy < 0) std::swap(from, to);
    const int sign = to.x < from.x ? -1 : 1;
    WalkLine(frame, from.y, from.x, rise, run, sign, frame.height, frame.width, frame.width, 1, color);
  }
}

void FillRect(const Frame& frame, Point corner, Point opposite_corner, std::uint8_t color) {
  const std::int64_t top = std::min(corner.y, opposite_corner.y);
  const std::int64_t bottom = std::max(corner.y, opposite_corner.y);
  const std::int64_t left = std::min(corner.x, opposite_corner.x);
  const std::int64_t right = std::max(corner.x, opposite_corner.x);
  for (std::int64_t y = std::max<std::int64_t>(top, 0); y <= std::min<std::int64_t>(bottom, frame.height - 1); ++y) {
    Span(frame, y, left, right, color);
  }
}

void DrawEllipseArc(const Frame& frame, Point centre, int x_radius, int y_radius, const Arc& arc, std::uint8_t color) {
  if (x_radius < 0 || y_radius < 0) return;
  if (arc.Full() && x_radius <= kLargestKeptOutlineRadius && y_radius <= kLargestKeptOutlineRadius &&
      centre.x - x_radius >= 0 && centre.x + x_radius < frame.width && centre.y - y_radius >= 0 &&
      centre.y + y_radius < frame.height) {
    static RecentLayouts<OutlineKey, Outline> outlines;
    const OutlineKey key{x_radius, y_radius, frame.width};
    const Outline& outline = outlines.Of(key, [&](Outline& built) { LayOutOutline(key, built); });
    std::uint8_t* const at_centre = frame.pixels + centre.y * frame.width + centre.x;
    for (const std::int64_t offset : outline.offsets) at_centre[offset] = color;
    MarkRows(frame, centre.y - y_radius, centre.y + y_radius);
    if (frame.work != nullptr) {
      frame.work->span_pixels += outline.offsets.size();
      frame.work->spans += outline.runs;
    }
    return;
  }
  const EllipseRows rows(x_radius, y_radius);
  static RecentLayouts<ArcKey, ArcLayout> layouts;
  DrawKept(layouts, frame, centre, x_radius, y_radius, arc, color, [&](ArcLayout& out) {
    ForEachRow(frame, centre, rows, [&](std::int64_t y, std::int64_t, std::int64_t reach, std::int64_t farther_reach) {
      // The outline pixels of this row: those whose neighbour away from the centre row is outside.
      const std::int64_t inner = std::min(farther_reach + 1, reach);
      ArcSpan(out, frame, centre, rows, arc, y, centre.x + inner, centre.x + reach);
      ArcSpan(out, frame, centre, rows, arc, y, centre.x - reach, centre.x - inner);
    });
  });
}

void FillEllipseArea(const Frame& frame, Point centre, int x_radius, int y_radius, std::uint8_t color) {
  if (x_radius < 0 || y_radius < 0) return;
  const EllipseRows rows(x_radius, y_radius);
  ForEachRow(frame, centre, rows, [&](std::int64_t y, std::int64_t, std::int64_t reach, std::int64_t) {
    Span(frame, y, centre.x - reach, centre.x + reach, color);
  });
}

void FillEllipseSector(const Frame& frame, Point centre, int x_radius, int y_radius, const Arc& arc,
                       std::uint8_t color) {
  if (x_radius < 0 || y_radius < 0) return;
  const EllipseRows rows(x_radius, y_radius);
  static RecentLayouts<ArcKey, ArcLayout> layouts;
  DrawKept(layouts, frame, centre, x_radius, y_radius, arc, color, [&](ArcLayout& out) {
    ForEachRow(frame, centre, rows, [&](std::int64_t y, std::int64_t, std::int64_t reach, std::int64_t) {
      ArcSpan(out, frame, centre, rows, arc, y, centre.x - reach, centre.x + reach);
    });
  });
}

Point EllipsePoint(Point centre, int x_radius, int y_radius, int angle_deg) {
  const double angle = Radians(angle_deg);
  const double x_reach = static_cast<double>(std::min<std::int64_t>(x_radius, kMaxRadius));
  const double y_reach = static_cast<double>(std::min<std::int64_t>(y_radius, kMaxRadius));
  return {centre.x + std::llround(x_reach * std::cos(angle)), centre.y - std::llround(y_reach * std::sin(angle))};
}

void FloodFillRegion(const Frame& frame, Point seed, std::uint8_t border_color, std::uint8_t fill_color) {
  if (!Inside(frame, seed.x, seed.y)) return;
  const int width = frame.width;
  const std::uint8_t* pixels = frame.pixels;
  // Filled pixels are remembered apart from their colour, which may be anything but the border.
  std::vector<bool> filled(static_cast<std::size_t>(width) * static_cast<std::size_t>(frame.height), false);
  std::uint64_t pixels_read = 0;
  auto fillable = [&](int x, int y) {
    const auto at = static_cast<std::size_t>(y * width + x);
    ++pixels_read;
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
  if (frame.work != nullptr) frame.work->pixels_read += pixels_read;
}

}  // namespace zoomling
