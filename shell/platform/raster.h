#pragma once
// The pixel algorithms of the graphics library, on a plain frame of colour numbers.
// Each shape is defined by its geometry alone, so the same call sets the same pixels in any
// colour (the game erases by drawing again in colour 0), and everything is clipped to the frame.
// Coordinates and radii may be anything an int holds; nothing walks far outside the frame.

#include <cstdint>

namespace zoomling {

// What a drawing did, for the machine to charge its time by.
struct RasterWork {
  std::uint64_t pixels_set = 0;   // one at a time
  std::uint64_t span_pixels = 0;  // set a row at a time, by fills
  std::uint64_t spans = 0;
  std::uint64_t pixels_read = 0;  // looked at by a flood fill
};

struct Frame {
  std::uint8_t* pixels = nullptr;  // width * height, row by row
  int width = 0;
  int height = 0;
  RasterWork* work = nullptr;            // counts the work when set
  std::uint8_t* changed_rows = nullptr;  // height marks, set for each row drawn into, when given
};

// An arc of an ellipse in degrees: 0 points right, 90 up, running counter-clockwise.
class Arc {
 public:
  Arc() = default;                                 // the full turn
  static Arc Between(int start_deg, int end_deg);  // angles taken modulo 360

  bool Full() const { return span_deg_ >= kFullTurnDeg; }
  int start_deg() const { return start_deg_; }
  int end_deg() const { return start_deg_ + span_deg_; }
  // Whether a direction (x right, y up) lies on the arc, its ends included.
  bool Contains(double x, double y) const;

  // Contains is made of half-planes, each taken with a hair of slack: counter-clockwise of the
  // start ray, clockwise of the end ray, toward the middle ray. An arc of at most a half turn is
  // all three; a wider one is everything past the start or before the end.
  enum class Side { kPastStart, kBeforeEnd, kTowardMiddle };
  bool OnSide(Side side, double x, double y) const;
  bool Narrow() const { return span_deg_ <= kFullTurnDeg / 2; }

 private:
  static constexpr int kFullTurnDeg = 360;
  int start_deg_ = 0;
  int span_deg_ = kFullTurnDeg;  // 0 ... 360
  double start_x_ = 1, start_y_ = 0;
  double end_x_ = 1, end_y_ = 0;
  double middle_x_ = -1, middle_y_ = 0;
};

struct Point {
  std::int64_t x = 0;
  std::int64_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

void PlotPixel(const Frame& frame, std::int64_t x, std::int64_t y, std::uint8_t color);
void DrawLine(const Frame& frame, Point from, Point to, std::uint8_t color);
void FillRect(const Frame& frame, Point corner, Point opposite_corner, std::uint8_t color);

// An ellipse with integer radii covers the pixels (dx, dy) with
// (dx / (x_radius + 1/2))^2 + (dy / (y_radius + 1/2))^2 <= 1; its outline is the covered pixels
// next to an uncovered one, a closed curve that no four-way flood fill crosses.
void DrawEllipseArc(const Frame& frame, Point centre, int x_radius, int y_radius, const Arc& arc, std::uint8_t color);
void FillEllipseArea(const Frame& frame, Point centre, int x_radius, int y_radius, std::uint8_t color);
void FillEllipseSector(const Frame& frame, Point centre, int x_radius, int y_radius, const Arc& arc,
                       std::uint8_t color);
// The point of the ellipse at an angle, where the radius of a pie slice meets its arc.
Point EllipsePoint(Point centre, int x_radius, int y_radius, int angle_deg);

// Fills the four-way connected region around the seed of pixels not of the border colour.
void FloodFillRegion(const Frame& frame, Point seed, std::uint8_t border_color, std::uint8_t fill_color);

}  // namespace zoomling
