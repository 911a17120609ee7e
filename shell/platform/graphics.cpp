/*
 * Carries out the game's graphics calls on the emulated video memory and charges the machine's
 * time for them. A drawing call takes a Frame over the mode's pixels, lets the raster routines
 * paint it while a RasterWork counts what they did, then hands the count to Drawn, which marks the
 * screen changed and spends the time. Colours, fill, font and current position sit in the shared
 * GraphicsState: setters store them, drawing calls read them, and entering a graphics mode puts
 * back the defaults. InitGraph has to succeed before SetGraphMode works; failures are kept in
 * last_result until GraphResult reads and clears it.
 */
#include "shell/platform/graphics.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "shell/platform/bitmap_font.h"
#include "shell/platform/display_timing.h"
#include "shell/platform/pc.h"
#include "shell/platform/raster.h"
#include "shell/platform/stroke_font.h"
#include "shell/platform/time_units.h"

namespace zoomling {
namespace {

constexpr int kColorByteMask = 0xFF;
constexpr int kRegisterMask = 0x3F;
constexpr int kComponentMask = 0x3F;
constexpr int kMinTextSize = 1;
constexpr int kMaxTextSize = 10;

// Default palette: entry 6 shows brown (register 20), entries 8 to 15 the bright registers 56 to 63.
constexpr std::array<std::uint8_t, kPaletteEntries> kDefaultPaletteMap = {0,  1,  2,  3,  4,  5,  20, 7,
                                                                          56, 57, 58, 59, 60, 61, 62, 63};

// The 64 colour registers start as the EGA's colours: bits 0 to 2 add two thirds of blue, green
// and red, bits 3 to 5 one third.
constexpr std::array<Rgb6, kColorRegisters> DefaultRegisters() {
  // The two shares add up to 63, the most a six-bit component holds, so a register with both bits
  // of a colour set shows it at full strength.
  constexpr std::uint8_t kTwoThirds = 42;
  constexpr std::uint8_t kOneThird = 21;
  std::array<Rgb6, kColorRegisters> registers{};
  for (int i = 0; i < kColorRegisters; ++i) {
    auto level = [i](int strong_bit, int weak_bit) {
      return static_cast<std::uint8_t>(((i >> strong_bit) & 1) * kTwoThirds + ((i >> weak_bit) & 1) * kOneThird);
    };
    // Register 20 is binary 010100: bit 2 gives red 42, bit 4 gives green 21 and blue stays 0,
    // which is the brown that palette entry 6 points to.
    registers[static_cast<std::size_t>(i)] = {level(2, 5), level(1, 4), level(0, 3)};
  }
  return registers;
}

// A stroked font's pixels per grid unit at size 1, in tenths: size 8 stands capitals about 50
// pixels tall, the bold title of the game. The gothic face is drawn at two thirds of that: its
// letters are far wider than the others', and the verdict screen's longest line, written at size
// 4 from a quarter of the way across, must end on a 640-pixel screen.
constexpr std::int64_t kStrokeTenthsPerUnit = 3;
constexpr std::int64_t kGothicTenthsPerUnit = 2;
constexpr std::int64_t kTenths = 10;

void ScreenChanged() { ++ThePc().screen_generation; }

// Callers that pass a RasterWork get their pixels counted; without one the drawing goes uncounted.
// A pixel buffer that does not match the mode's size gives an empty frame, so the raster is not
// handed dimensions larger than the buffer behind them.
Frame TheFrame(RasterWork* work = nullptr) {
  VideoMemory& video = ThePc().video;
  const auto size = static_cast<std::size_t>(video.mode.width) * static_cast<std::size_t>(video.mode.height);
  if (video.pixels.size() != size) return {};
  std::uint8_t* const changed_rows =
      video.changed_rows.size() == static_cast<std::size_t>(video.mode.height) ? video.changed_rows.data() : nullptr;
  return {video.pixels.data(), video.mode.width, video.mode.height, work, changed_rows};
}

// A byte of video memory holds four pixels of the four-colour CGA mode and eight of every other
// mode (the planar 16-colour modes write all four planes of eight pixels at once). As a power of
// two: every drawing call divides by it.
int PixelsPerByteLog2(const AdapterMode& mode) { return mode.max_color == 3 ? 2 : 3; }

// The screen shows what a drawing call did at once; then the call takes its time.
void Drawn(const RasterWork& work) {
  ScreenChanged();
  Pc& pc = ThePc();
  // A span starts and ends part of the way into a byte: one more byte a span.
  const std::uint64_t fill_bytes = (work.span_pixels >> PixelsPerByteLog2(pc.video.mode)) + work.spans;
  // The shift is applied to the total, not span by span: three spans of 100 pixels at eight pixels
  // a byte cost (300 >> 3) + 3 = 40 filled bytes. The call's own cost is due even when nothing was
  // drawn.
  pc.Spend_ns(pc.CostOf_ns(Cost::kGraphicsCall) + pc.CostOf_ns(Cost::kPixel, work.pixels_set) +
              pc.CostOf_ns(Cost::kFillByte, fill_bytes) + pc.CostOf_ns(Cost::kFloodRead, work.pixels_read));
}

// A mode set clears all of the video memory the mode shows.
void ModeSetTakesItsTime(std::uint64_t cleared_bytes) {
  Pc& pc = ThePc();
  pc.Spend_ns(pc.CostOf_ns(Cost::kModeSet) + pc.CostOf_ns(Cost::kFillByte, cleared_bytes));
}

// Colours are reduced to the mode's range by masking, which wraps them instead of limiting them:
// with a max_color of 3, colour 14 is stored as 2.
std::uint8_t PixelValue(int color) {
  return static_cast<std::uint8_t>(color & kColorByteMask & ThePc().video.mode.max_color);
}

std::uint8_t DrawingColor() { return PixelValue(ThePc().graphics.color); }

// An empty fill paints with colour 0, so it erases what lies beneath; every other pattern paints
// with the plain fill colour.
std::uint8_t FillColor() {
  const GraphicsState& state = ThePc().graphics;
  return state.fill_pattern == kEmptyFill ? 0 : PixelValue(state.fill_color);
}

// An arc's outline is set pixel by pixel, though the raster lays it out a row's run at a time.
void DrawOutline(RasterWork& work, Point centre, int x_radius, int y_radius, Arc arc) {
  // The outline gets a tally of its own so that its span pixels can be added at the price of
  // single pixels. Counted straight into work, they would be charged as filled bytes, which is
  // meant for areas.
  RasterWork outline;
  DrawEllipseArc(TheFrame(&outline), centre, x_radius, y_radius, arc, DrawingColor());
  work.pixels_set += outline.pixels_set + outline.span_pixels;
}

void EnterMode(const AdapterMode& mode) {
  Pc& pc = ThePc();
  VideoMemory& video = pc.video;
  // SetGraphMode passes video.mode itself, so mode may be the very object assigned here; keep
  // video.mode unchanged until the last use of mode below.
  video.mode = mode;
  video.graphics_mode = true;
  video.pixels.assign(static_cast<std::size_t>(mode.width) * static_cast<std::size_t>(mode.height), 0);
  // Every row starts out marked as changed, because clearing the screen touches them all.
  video.changed_rows.assign(static_cast<std::size_t>(mode.height), 1);
  video.palette_map = kDefaultPaletteMap;
  video.color_registers = DefaultRegisters();
  GraphicsState& state = pc.graphics;
  state.color = mode.max_color;
  state.fill_pattern = kSolidFill;
  state.fill_color = mode.max_color;
  state.font = kDefaultFont;
  state.text_direction = kHorizDir;
  state.text_size = 1;
  state.justify_horizontal = kLeftText;
  state.justify_vertical = kTopText;
  state.current_x = 0;
  state.current_y = 0;
  // The buffers, palette and drawing state are complete before the host hears of the new mode, and
  // the time is spent last. Code that moves ModeEntered up would show the host a half-set mode.
  ScreenChanged();
  pc.host.ModeEntered(pc);
  ModeSetTakesItsTime((static_cast<std::uint64_t>(mode.width) * static_cast<std::uint64_t>(mode.height)) >>
                      PixelsPerByteLog2(mode));
}

void EnterTextMode() {
  Pc& pc = ThePc();
  // The mode and its pixels are left as they are; only the flag and the text cells change.
  // SetGraphMode relies on the kept mode to return to graphics after RestoreCrtMode.
  pc.video.graphics_mode = false;
  pc.text.cells.fill(TextCell{});
  pc.text.cursor_column = 1;
  pc.text.cursor_row = 1;
  ScreenChanged();
  pc.host.ModeEntered(pc);
  ModeSetTakesItsTime(kTextScreenBytes);
}

// Lets InitGraph tell a driver number that does not exist (kGrInvalidDriver) from a real one whose
// adapter is not in this machine (kGrNotDetected).
bool KnownDriver(std::int16_t driver) {
  for (const std::int16_t known : {kCgaDriver, kEgaDriver, kHercMonoDriver, kAtt400Driver, kVgaDriver, kPc3270Driver}) {
    if (driver == known) return true;
  }
  return false;
}

// Circles are round on a 4:3 monitor whatever the mode's pixel shape: the vertical radius
// shrinks by (4 / 3) * height / width, rounded.
int CorrectedYRadius(int radius) {
  const AdapterMode& mode = ThePc().video.mode;
  // A negative radius goes through unchanged for the caller to deal with, and a width of zero
  // would otherwise divide by zero.
  if (radius < 0 || mode.width <= 0) return radius;
  // This is 4 * radius * height / (3 * width) with both sides doubled, so that adding 3 * width
  // rounds to the nearest. For radius 100 at 640 x 350: (280000 + 1920) / 3840 = 73. The 64-bit
  // product keeps large radii from overflowing.
  const std::int64_t numerator = std::int64_t{radius} * 8 * mode.height + 3 * std::int64_t{mode.width};
  return static_cast<int>(numerator / (6 * std::int64_t{mode.width}));
}

// Text geometry. Positions are kept in 64 bits: an int position plus a text's width may not fit.
struct TextBox {
  std::int64_t width = 0;
  std::int64_t height = 0;
};

// Converts font units to pixels at the current size and face. With three tenths a unit, 5 units at
// size 1 are 15 tenths and give (30 + 10) / 20 = 2 pixels. Negative values are negated first
// because integer division cuts towards zero; -5 units thus give -2.
std::int64_t StrokePixels(std::int64_t units) {
  const GraphicsState& state = ThePc().graphics;
  const std::int64_t tenths_per_unit = state.font == kGothicFont ? kGothicTenthsPerUnit : kStrokeTenthsPerUnit;
  const std::int64_t scaled = units * state.text_size * tenths_per_unit;
  // Rounded halves away from zero, so a glyph's shape does not depend on where it stands.
  return scaled >= 0 ? (2 * scaled + kTenths) / (2 * kTenths) : -((-2 * scaled + kTenths) / (2 * kTenths));
}

// The font must be a stroked face that has a space, since the fallback is used without a test.
// Callers come here only when the current font is not kDefaultFont.
std::int64_t StrokeAdvanceUnits(int font, std::uint8_t code) {
  // Bytes the font lacks take the width of a space, so the rest of a text keeps its place.
  const std::optional<StrokeGlyph> glyph = FindStrokeGlyph(font, code);
  const std::optional<StrokeGlyph> space = FindStrokeGlyph(font, ' ');
  const StrokeGlyph& used = glyph ? *glyph : *space;
  return used.right - used.left;
}

TextBox MeasureText(std::string_view text) {
  const GraphicsState& state = ThePc().graphics;
  if (state.font == kDefaultFont) {
    const std::int64_t cell = std::int64_t{kBitmapGlyphWidth} * state.text_size;
    return {cell * static_cast<std::int64_t>(text.size()), std::int64_t{kSmallGlyphHeight} * state.text_size};
  }
  // Units are added up first and rounded once. Three letters of 11 units at size 1 make 99 tenths,
  // 10 pixels, whereas rounding each to 3 would give 9 and drift from where DrawStrokeText puts
  // the letters.
  std::int64_t units = 0;
  for (const char byte : text) units += StrokeAdvanceUnits(state.font, static_cast<std::uint8_t>(byte));
  // The height runs from the top of the capitals to the baseline whatever the text holds, so
  // descenders reach below the box and an empty text still has a height.
  return {StrokePixels(units), StrokePixels(kStrokeBaseline - kStrokeCapTop)};
}

// The font's dots are set as pixels, each magnified to a square of them.
void DrawBitmapText(const Frame& frame, Point origin, std::string_view text, std::uint8_t color, RasterWork& work) {
  const std::int64_t size = ThePc().graphics.text_size;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto glyph = SmallGlyph(static_cast<std::uint8_t>(text[i]));
    const std::int64_t left = origin.x + static_cast<std::int64_t>(i) * kBitmapGlyphWidth * size;
    // Characters further on lie still more to the right, so nothing after this one can show.
    if (left >= frame.width) break;
    for (int row = 0; row < kSmallGlyphHeight; ++row) {
      for (int column = 0; column < kBitmapGlyphWidth; ++column) {
        // The top bit of a row is its leftmost dot: a row of 0x18 sets columns 3 and 4.
        if (((glyph[static_cast<std::size_t>(row)] << column) & 0x80) == 0) continue;
        const Point corner{left + column * size, origin.y + row * size};
        FillRect(frame, corner, {corner.x + size - 1, corner.y + size - 1}, color);
        // The frame passed in has no tally, so the dots are counted here, as pixels and not as
        // filled spans. A dot counts in full even where the screen's edge cuts it.
        work.pixels_set += static_cast<std::uint64_t>(size * size);
      }
    }
  }
}

void DrawStrokeText(const Frame& frame, Point origin, std::string_view text, std::uint8_t color) {
  const int font = ThePc().graphics.font;
  // The pen moves in font units and is turned into pixels only when a point is placed, which keeps
  // the letters in step with the width MeasureText gives.
  std::int64_t pen_units = 0;
  for (const char byte : text) {
    const auto code = static_cast<std::uint8_t>(byte);
    if (const std::optional<StrokeGlyph> glyph = FindStrokeGlyph(font, code)) {
      Point previous;
      for (const StrokePoint& point : glyph->points) {
        // The left edge of the glyph's box lands on the pen and the top of the capitals on
        // origin.y.
        const Point here{origin.x + StrokePixels(pen_units + point.x - glyph->left),
                         origin.y + StrokePixels(point.y - kStrokeCapTop)};
        // A glyph's first point comes with the pen up in the font tables, so previous is set
        // before a line starts from it.
        if (point.pen_down) DrawLine(frame, previous, here, color);
        previous = here;
      }
    }
    pen_units += StrokeAdvanceUnits(font, code);
  }
}

}  // namespace

// Nothing is loaded and no state changes: the answer is just the driver's number, or
// kGrInvalidDriver for a value outside the enumeration.
int RegisterBGIdriver(BgiDriver driver) {
  Spend(Cost::kLibraryCall);
  switch (driver) {
    case BgiDriver::kCga:
      return kCgaDriver;
    case BgiDriver::kEgaVga:
      return kVgaDriver;
    case BgiDriver::kHerc:
      return kHercMonoDriver;
    case BgiDriver::kAtt:
      return kAtt400Driver;
    case BgiDriver::kPc3270:
      return kPc3270Driver;
  }
  return kGrInvalidDriver;
}

int RegisterBGIfont(BgiFont font) {
  Spend(Cost::kLibraryCall);
  switch (font) {
    case BgiFont::kTriplex:
      return kTriplexFont;
    case BgiFont::kSmall:
      return kSmallFont;
    case BgiFont::kSansSerif:
      return kSansSerifFont;
    case BgiFont::kGothic:
      return kGothicFont;
  }
  return kGrInvalidFont;
}

// Both numbers go in and out. With kDetect the incoming mode is ignored and the detected pair is
// written back; otherwise driver and mode must match the detected adapter exactly. Every failure
// returns before anything but last_result is changed, so graphics already started stay started.
void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view) {
  Spend(Cost::kGraphicsCall);
  GraphicsState& state = ThePc().graphics;
  const std::optional<AdapterMode> detected = ModeOf(ThePc().settings.adapter);
  if (!detected) {
    state.last_result = kGrNotDetected;
    return;
  }
  if (driver != kDetect) {
    if (!KnownDriver(driver)) {
      state.last_result = kGrInvalidDriver;
      return;
    }
    if (driver != detected->driver) {
      state.last_result = kGrNotDetected;
      return;
    }
    if (mode != detected->mode) {
      state.last_result = kGrInvalidMode;
      return;
    }
  }
  driver = detected->driver;
  mode = detected->mode;
  // From here until CloseGraph, MemAvail and MaxAvail report less heap, because the graphics
  // buffer is taken off.
  state.initialised = true;
  state.last_result = kGrOk;
  EnterMode(*detected);
}

// Reading the result resets it, so a second call in a row returns kGrOk; a caller that needs the
// code twice has to keep it.
int GraphResult() {
  Spend(Cost::kLibraryCall);
  GraphicsState& state = ThePc().graphics;
  const int result = state.last_result;
  state.last_result = kGrOk;
  return result;
}

std::string GraphErrorMsg(int code) {
  Spend(Cost::kLibraryCall);
  switch (code) {
    case kGrOk:
      return "No error";
    case kGrNoInitGraph:
      return "Graphics not started (InitGraph first)";
    case kGrNotDetected:
      return "No graphics adapter found";
    case kGrInvalidDriver:
      return "Unknown graphics driver";
    case kGrInvalidMode:
      return "Graphics mode not offered by this driver";
    case kGrError:
      return "Graphics error";
    case kGrInvalidFont:
      return "Unknown font";
  }
  return "Graphics error " + std::to_string(code);
}

void SetGraphMode(int mode) {
  Pc& pc = ThePc();
  pc.Spend(Cost::kGraphicsCall);
  if (!pc.graphics.initialised) {
    pc.graphics.last_result = kGrNoInitGraph;
    return;
  }
  // Only the number of the mode already held is accepted, so a successful call clears the screen
  // and restores the drawing defaults, or brings graphics back after RestoreCrtMode.
  if (mode != pc.video.mode.mode) {
    pc.graphics.last_result = kGrInvalidMode;
    return;
  }
  pc.graphics.last_result = kGrOk;
  EnterMode(pc.video.mode);
}

// Graphics stay initialised, so SetGraphMode can return to them; after CloseGraph it takes a new
// InitGraph.
void RestoreCrtMode() {
  Spend(Cost::kGraphicsCall);
  if (ThePc().graphics.initialised) EnterTextMode();
}

void CloseGraph() {
  Spend(Cost::kGraphicsCall);
  GraphicsState& state = ThePc().graphics;
  if (!state.initialised) return;
  state.initialised = false;
  EnterTextMode();
}

int GetMaxX() {
  Spend(Cost::kLibraryCall);
  return ThePc().video.mode.width - 1;
}

int GetMaxY() {
  Spend(Cost::kLibraryCall);
  return ThePc().video.mode.height - 1;
}

int GetMaxColor() {
  Spend(Cost::kLibraryCall);
  return ThePc().video.mode.max_color;
}

void SetColor(int color) {
  Spend(Cost::kLibraryCall);
  // The whole low byte is kept and cut to the mode only when drawing: after SetColor(20) in a
  // 16-colour mode, GetColor returns 20 while pixels get 4.
  ThePc().graphics.color = color & kColorByteMask;
}

int GetColor() {
  Spend(Cost::kLibraryCall);
  return ThePc().graphics.color;
}

void PutPixel(int x, int y, int color) {
  RasterWork work;
  PlotPixel(TheFrame(&work), x, y, PixelValue(color));
  Drawn(work);
}

int GetPixel(int x, int y) {
  Pc& pc = ThePc();
  pc.Spend_ns(pc.CostOf_ns(Cost::kGraphicsCall) + pc.CostOf_ns(Cost::kFloodRead));
  const Frame frame = TheFrame();
  // A point off the screen reads as 0, which a caller cannot tell from a background pixel.
  if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return 0;
  return frame.pixels[static_cast<std::size_t>(y * frame.width + x)];
}

void MoveTo(int x, int y) {
  Spend(Cost::kLibraryCall);
  GraphicsState& state = ThePc().graphics;
  state.current_x = x;
  state.current_y = y;
}

void LineTo(int x, int y) {
  GraphicsState& state = ThePc().graphics;
  RasterWork work;
  DrawLine(TheFrame(&work), {state.current_x, state.current_y}, {x, y}, DrawingColor());
  // The current position becomes the end point even when it lies off the screen, so a chain of
  // LineTo calls keeps its shape. Line neither uses nor moves that position.
  state.current_x = x;
  state.current_y = y;
  Drawn(work);
}

void Line(int x1, int y1, int x2, int y2) {
  RasterWork work;
  DrawLine(TheFrame(&work), {x1, y1}, {x2, y2}, DrawingColor());
  Drawn(work);
}

void SetFillStyle(int pattern, int color) {
  Spend(Cost::kLibraryCall);
  GraphicsState& state = ThePc().graphics;
  state.fill_pattern = pattern;
  state.fill_color = color & kColorByteMask;
}

void Bar(int x1, int y1, int x2, int y2) {
  RasterWork work;
  FillRect(TheFrame(&work), {x1, y1}, {x2, y2}, FillColor());
  Drawn(work);
}

void Circle(int x, int y, int radius) {
  RasterWork work;
  // The single radius is horizontal, and the vertical one is corrected for the pixel shape.
  // Ellipse and FillEllipse take both radii as given.
  DrawOutline(work, {x, y}, radius, CorrectedYRadius(radius), Arc{});
  Drawn(work);
}

void Ellipse(int x, int y, int start_deg, int end_deg, int x_radius, int y_radius) {
  RasterWork work;
  DrawOutline(work, {x, y}, x_radius, y_radius, Arc::Between(start_deg, end_deg));
  Drawn(work);
}

void FillEllipse(int x, int y, int x_radius, int y_radius) {
  RasterWork work;
  // The area goes first so that the outline in the drawing colour ends up on top of it.
  FillEllipseArea(TheFrame(&work), {x, y}, x_radius, y_radius, FillColor());
  DrawOutline(work, {x, y}, x_radius, y_radius, Arc{});
  Drawn(work);
}

void PieSlice(int x, int y, int start_deg, int end_deg, int radius) {
  RasterWork work;
  // A negative radius draws nothing but is still charged as a call.
  if (radius < 0) {
    Drawn(work);
    return;
  }
  const Frame frame = TheFrame(&work);
  const Point centre{x, y};
  const int y_radius = CorrectedYRadius(radius);
  const Arc arc = Arc::Between(start_deg, end_deg);
  FillEllipseSector(frame, centre, radius, y_radius, arc, FillColor());
  DrawOutline(work, centre, radius, y_radius, arc);
  // The two straight edges use the same corrected radius as the arc, so they end on it. A full
  // turn has no edges to draw.
  if (!arc.Full()) {
    DrawLine(frame, centre, EllipsePoint(centre, radius, y_radius, arc.start_deg()), DrawingColor());
    DrawLine(frame, centre, EllipsePoint(centre, radius, y_radius, arc.end_deg()), DrawingColor());
  }
  Drawn(work);
}

void FloodFill(int x, int y, int border_color) {
  RasterWork work;
  // The border colour is masked like any stored pixel; unmasked, a border given as 20 would never
  // match the 4 that a 16-colour mode stores for it.
  FloodFillRegion(TheFrame(&work), {x, y}, PixelValue(border_color), FillColor());
  Drawn(work);
}

void SetPalette(int entry, int color_register) {
  Spend(Cost::kPaletteLoad);
  // The time is spent even when the entry is refused. A register number beyond 63 wraps, so 64
  // selects register 0.
  if (entry < 0 || entry >= kPaletteEntries || color_register < 0) return;
  ThePc().video.palette_map[static_cast<std::size_t>(entry)] =
      static_cast<std::uint8_t>(color_register & kRegisterMask);
  ScreenChanged();
}

// Pixels reach their colour in two steps, palette entry to register to components, so with the
// default palette colour 6 changes by loading register 20, not 6. Components keep their low six
// bits: 255 becomes 63, but 64 becomes 0. Unlike SetPalette, a register out of range is refused,
// not wrapped.
void SetRGBPalette(int color_register, int red, int green, int blue) {
  Spend(Cost::kPaletteLoad);
  if (color_register < 0 || color_register >= kColorRegisters) return;
  ThePc().video.color_registers[static_cast<std::size_t>(color_register)] = {
      static_cast<std::uint8_t>(red & kComponentMask), static_cast<std::uint8_t>(green & kComponentMask),
      static_cast<std::uint8_t>(blue & kComponentMask)};
  ScreenChanged();
}

void SetTextStyle(int font, int direction, int size) {
  Spend(Cost::kLibraryCall);
  GraphicsState& state = ThePc().graphics;
  // An unknown font leaves the whole style as it was, and the font lookups rely on the stored
  // number being in range. The size is limited instead of refused: 0 becomes 1 and 12 becomes 10.
  if (font < kDefaultFont || font > kGothicFont) {
    state.last_result = kGrInvalidFont;
    return;
  }
  state.font = font;
  state.text_direction = direction;
  state.text_size = std::clamp(size, kMinTextSize, kMaxTextSize);
}

void SetTextJustify(int horizontal, int vertical) {
  Spend(Cost::kLibraryCall);
  GraphicsState& state = ThePc().graphics;
  // Both settings are checked before either is stored, so a bad pair changes neither.
  if (horizontal < kLeftText || horizontal > kRightText || vertical < kBottomText || vertical > kTopText) {
    state.last_result = kGrError;
    return;
  }
  state.justify_horizontal = horizontal;
  state.justify_vertical = vertical;
}

void OutTextXY(int x, int y, std::string_view text) {
  const GraphicsState& state = ThePc().graphics;
  const TextBox box = MeasureText(text);
  // The given point is the anchor, and the box is shifted around it. Three characters of the
  // default font at size 2 are 48 pixels wide, so centred on x = 100 they start at 76.
  Point origin{x, y};
  if (state.justify_horizontal == kCenterText) origin.x -= box.width / 2;
  if (state.justify_horizontal == kRightText) origin.x -= box.width;
  if (state.justify_vertical == kCenterText) origin.y -= box.height / 2;
  if (state.justify_vertical == kBottomText) origin.y -= box.height;
  RasterWork work;
  if (state.font == kDefaultFont) {
    // The bitmap branch gets a frame without a tally because DrawBitmapText counts for itself;
    // passing one here would charge the dots twice.
    DrawBitmapText(TheFrame(), origin, text, DrawingColor(), work);
  } else {
    DrawStrokeText(TheFrame(&work), origin, text, DrawingColor());
  }
  Drawn(work);
}

int TextWidth(std::string_view text) {
  Spend(Cost::kGraphicsCall);
  // Very long texts are held at the largest int. The height needs no such limit, since it depends
  // only on the font and a size of at most 10.
  return static_cast<int>(std::min<std::int64_t>(MeasureText(text).width, std::numeric_limits<int>::max()));
}

int TextHeight(std::string_view text) {
  Spend(Cost::kGraphicsCall);
  return static_cast<int>(MeasureText(text).height);
}

void WaitRetrace() {
  Pc& pc = ThePc();
  // The next retrace is strictly later than now, so the difference is at least 1 and cannot wrap.
  // A call made exactly on a retrace waits a whole refresh: at 70 Hz, one at 14286 us waits until
  // 28572 us.
  pc.AdvanceBy(NextRetrace_us(pc.video, pc.now_us) - pc.now_us);
}

}  // namespace zoomling
