/*
 * Turns the machine's video state into an RGB image, three bytes a pixel, row by row.
 * ComposeScreen picks the path: a graphics frame goes through a table of 256 colours built once
 * per picture, while a text screen is drawn cell by cell from glyph bits, attributes and the blink
 * phase. RecomposeBlinkingCells reuses the same cell drawing to refresh an existing text image
 * cheaply. Nothing here changes the machine; the images depend only on its state and the time
 * passed in.
 */
#include "shell/platform/screen_image.h"

#include <array>

#include "shell/platform/bitmap_font.h"
#include "shell/platform/cp437.h"
#include "shell/platform/display_timing.h"
#include "shell/platform/graphics.h"
#include "shell/platform/invariant.h"
#include "shell/platform/pc.h"
#include "shell/platform/time_units.h"

namespace zoomling {
namespace {

struct Rgb8 {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

constexpr Rgb8 kBlack{0, 0, 0};
constexpr Rgb8 kWhite{255, 255, 255};
// The four colours of the 320 x 200 CGA mode, its bright palette with cyan and magenta.
constexpr std::array<Rgb8, 4> kCga4Colors = {{{0, 0, 0}, {85, 255, 255}, {255, 85, 255}, {255, 255, 255}}};

// Indexed by the attribute's colour numbers: the foreground reaches all 16, the background only
// the first 8, because the attribute's top bit means blinking.
constexpr std::array<Rgb8, 16> kTextColors = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

constexpr int kCellWidth = 9;
constexpr int kTextScreenWidth = kTextColumns * kCellWidth;
constexpr int kTextScreenHeight = kTextRows * kTextGlyphHeight;
// Line-drawing characters run on through the ninth column; the rest leave it blank.
constexpr std::uint8_t kFirstLineDrawing = 0xC0;
constexpr std::uint8_t kLastLineDrawing = 0xDF;
constexpr std::uint8_t kBlinkBit = 0x80;
constexpr int kCursorFirstRow = 14;
constexpr int kEightBitMax = 255;

// Scales 0 ... kFullIntensity to 0 ... 255. Adding half the divisor first rounds to the nearest
// value instead of down, and full intensity still gives exactly 255.
std::uint8_t EightBit(std::uint8_t six_bit) {
  return static_cast<std::uint8_t>((six_bit * kEightBitMax + kFullIntensity / 2) / kFullIntensity);
}

// Does not check x and y, so callers must stay inside the image. At width 720, the pixel (2, 1)
// starts at byte (720 + 2) * 3 = 2166.
void Put(RgbImage& image, int x, int y, Rgb8 color) {
  std::uint8_t* at = &image.rgb[static_cast<std::size_t>(y * image.width + x) * 3];
  at[0] = color.red;
  at[1] = color.green;
  at[2] = color.blue;
}

// A programmable palette takes two steps: the pixel selects a palette entry, and the entry names
// the colour register that holds the intensities. The other modes have fixed colours. The
// remainders keep any byte value within its table, so in the four-colour mode pixel 5 shows as
// colour 1.
Rgb8 ColorOfPixel(const VideoMemory& video, std::uint8_t pixel) {
  if (video.mode.programmable_palette) {
    const std::uint8_t color_register = video.palette_map[pixel % kPaletteEntries];
    CheckInvariant(color_register < kColorRegisters, "a palette entry beyond the 64 colour registers");
    const Rgb6& shown = video.color_registers[color_register];
    return {EightBit(shown.red), EightBit(shown.green), EightBit(shown.blue)};
  }
  if (video.mode.adapter == Adapter::kCga4) return kCga4Colors[pixel % kCga4Colors.size()];
  return pixel == 0 ? kBlack : kWhite;
}

RgbImage ComposeGraphics(const VideoMemory& video) {
  RgbImage image{video.mode.width, video.mode.height, {}};
  const std::size_t pixel_count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  image.rgb.assign(pixel_count * 3, 0);
  // The loop below indexes both buffers by the same count, so a frame of another size would be
  // read past its end or shown only in part.
  CheckInvariant(video.pixels.size() == pixel_count, "a frame buffer of another size than its mode");
  const PixelColors colors = PixelColorsOf(video);
  for (std::size_t i = 0; i < pixel_count; ++i) {
    const std::uint32_t color = colors[video.pixels[i]];
    image.rgb[3 * i] = static_cast<std::uint8_t>(color >> 16);
    image.rgb[3 * i + 1] = static_cast<std::uint8_t>(color >> 8);
    image.rgb[3 * i + 2] = static_cast<std::uint8_t>(color);
  }
  return image;
}

struct BlinkPhase {
  bool blinking_shown = false;
  bool cursor_shown = false;
};

// The cursor changes at every step and blinking characters at every second one. Over steps 0, 1,
// 2, 3 the characters are shown, shown, hidden, hidden, and the cursor shown, hidden, shown,
// hidden.
BlinkPhase BlinkPhaseAt(std::uint64_t shown_us) {
  const std::uint64_t step = TextBlinkStepAt(shown_us);
  return {(step / 2) % 2 == 0, step % 2 == 0};
}

const TextCell& CellAt(const TextScreen& text, int row, int column) {
  return text.cells[static_cast<std::size_t>(row * kTextColumns + column)];
}

// The cursor position counts from 1 and the cells from 0, so a cursor at column 1, row 1 stands on
// cell (0, 0).
bool HasCursor(const TextScreen& text, int row, int column) {
  return column + 1 == text.cursor_column && row + 1 == text.cursor_row;
}

// Writes every dot of the cell, background included, so drawing it again wipes out an earlier
// phase. Attribute 0x9E, for instance, is a blinking character in colour 14 on background 1.
void ComposeCell(const TextScreen& text, int row, int column, BlinkPhase phase, RgbImage& image) {
  const TextCell& cell = CellAt(text, row, column);
  const Rgb8 foreground = kTextColors[cell.attribute & 0x0F];
  const Rgb8 background = kTextColors[(cell.attribute >> 4) & 0x07];
  const bool glyph_shown = (cell.attribute & kBlinkBit) == 0 || phase.blinking_shown;
  const bool has_cursor = phase.cursor_shown && HasCursor(text, row, column);
  const auto glyph = TextGlyph(cell.character);
  const bool runs_on = cell.character >= kFirstLineDrawing && cell.character <= kLastLineDrawing;
  for (int line = 0; line < kTextGlyphHeight; ++line) {
    // In the hidden phase only the glyph goes; the background stays, and the cursor can still be
    // lit.
    const int bits = glyph_shown ? glyph[static_cast<std::size_t>(line)] : 0;
    for (int dot = 0; dot < kCellWidth; ++dot) {
      // Dots beyond the glyph's width have no bits of their own: line-drawing characters repeat
      // their last column there, so that horizontal lines join up, and -1 leaves the dot blank for
      // the rest.
      const int source_dot = dot < kBitmapGlyphWidth ? dot : (runs_on ? kBitmapGlyphWidth - 1 : -1);
      const bool lit =
          (source_dot >= 0 && ((bits << source_dot) & 0x80) != 0) || (has_cursor && line >= kCursorFirstRow);
      Put(image, column * kCellWidth + dot, row * kTextGlyphHeight + line, lit ? foreground : background);
    }
  }
}

RgbImage ComposeText(const TextScreen& text, std::uint64_t shown_us) {
  RgbImage image{kTextScreenWidth, kTextScreenHeight, {}};
  image.rgb.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3, 0);
  const BlinkPhase phase = BlinkPhaseAt(shown_us);
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) ComposeCell(text, row, column, phase, image);
  }
  return image;
}

}  // namespace

// Works out a colour for all 256 byte values, so any pixel can index the table unchecked. With a
// programmable palette this also checks palette entries that no pixel uses.
PixelColors PixelColorsOf(const VideoMemory& video) {
  PixelColors colors{};
  for (std::size_t number = 0; number < colors.size(); ++number) {
    const Rgb8 color = ColorOfPixel(video, static_cast<std::uint8_t>(number));
    colors[number] = std::uint32_t{color.red} << 16 | std::uint32_t{color.green} << 8 | color.blue;
  }
  return colors;
}

RgbImage ComposeScreen(const Pc& pc, std::uint64_t shown_us) {
  if (pc.video.graphics_mode) return ComposeGraphics(pc.video);
  return ComposeText(pc.text, shown_us);
}

// The image must already show this same text, because changes in steady cells are not noticed. An
// image of another size, such as one left from a graphics mode, is composed afresh.
void RecomposeBlinkingCells(const TextScreen& text, std::uint64_t shown_us, RgbImage& image) {
  if (image.width != kTextScreenWidth || image.height != kTextScreenHeight) {
    image = ComposeText(text, shown_us);
    return;
  }
  const BlinkPhase phase = BlinkPhaseAt(shown_us);
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const bool blinks = (CellAt(text, row, column).attribute & kBlinkBit) != 0;
      // The cursor's cell is redrawn in both phases, since its hidden phase has to erase the lit
      // rows.
      if (blinks || HasCursor(text, row, column)) ComposeCell(text, row, column, phase, image);
    }
  }
}

std::string TextOfScreen(const TextScreen& text) {
  std::string dump;
  for (int row = 0; row < kTextRows; ++row) {
    std::string bytes(kTextColumns, ' ');
    for (int column = 0; column < kTextColumns; ++column) {
      bytes[static_cast<std::size_t>(column)] =
          static_cast<char>(text.cells[static_cast<std::size_t>(row * kTextColumns + column)].character);
    }
    // Converted a row at a time, because a character may take several bytes in UTF-8 and columns
    // no longer match byte positions afterwards.
    dump += Cp437ToUtf8(bytes);
    dump += '\n';
  }
  return dump;
}

}  // namespace zoomling
