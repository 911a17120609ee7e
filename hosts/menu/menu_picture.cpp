/*
 * Renders the settings menu as a new image and only reads the picture it is given. MenuPicture has
 * Scaled stretch and dim that picture, then draws on the result through a Canvas, one character
 * cell at a time: the border first, then one row for each menu line. Colours are 0xRRGGBB numbers
 * that Canvas splits into three bytes a pixel, red first. Positions are counted in cells until
 * Character turns them into pixels.
 */
#include "hosts/menu/menu_picture.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "shell/platform/bitmap_font.h"

namespace zoomling {
namespace {

constexpr int kRgbBytes = 3;
constexpr std::uint32_t kBoxColor = 0x0000AA;
constexpr std::uint32_t kTextColor = 0xFFFFFF;
constexpr std::uint32_t kChosenColor = 0x00AAAA;
constexpr std::uint32_t kChosenTextColor = 0x000000;
// The picture under the box is dimmed to this share, so that the box reads on any picture.
constexpr int kDimNumerator = 1;
constexpr int kDimDenominator = 3;
constexpr int kBoxColumns = 64;
// Code page 437's double-line box.
constexpr std::uint8_t kTopLeft = 0xC9;
constexpr std::uint8_t kTopRight = 0xBB;
constexpr std::uint8_t kBottomLeft = 0xC8;
constexpr std::uint8_t kBottomRight = 0xBC;
constexpr std::uint8_t kAcross = 0xCD;
constexpr std::uint8_t kDown = 0xBA;

// Holds a reference, so the image must outlive the canvas, and what is drawn shows in the image at
// once.
class Canvas {
 public:
  explicit Canvas(RgbImage& image) : image_(image) {}

  // Drops pixels outside the image, so a cell partly over the edge is clipped instead of writing
  // past the buffer.
  void Put(int x, int y, std::uint32_t color) {
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
    // Rows follow each other without padding: in an image 640 wide, pixel (2, 1) starts at byte
    // (640 + 2) * 3 = 1926.
    std::uint8_t* pixel =
        &image_
             .rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image_.width) + static_cast<std::size_t>(x)) *
                  kRgbBytes];
    pixel[0] = static_cast<std::uint8_t>(color >> 16);
    pixel[1] = static_cast<std::uint8_t>(color >> 8);
    pixel[2] = static_cast<std::uint8_t>(color);
  }

  // One character cell at column, row of the 80 x 30 grid.
  void Character(int column, int row, std::uint8_t code, std::uint32_t ink, std::uint32_t paper) {
    const auto glyph = TextGlyph(code);
    for (int y = 0; y < kTextGlyphHeight; ++y) {
      for (int x = 0; x < kBitmapGlyphWidth; ++x) {
        // The top bit of a glyph row is its leftmost pixel. Clear bits are painted in paper, so a
        // cell fully covers what was under it.
        const bool set = (glyph[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0;
        Put(column * kBitmapGlyphWidth + x, row * kTextGlyphHeight + y, set ? ink : paper);
      }
    }
  }

 private:
  RgbImage& image_;
};

// Each target pixel takes the nearest source pixel up and to the left, with no blending. Width and
// height scale separately, so the picture fills the whole image whatever its shape.
RgbImage Scaled(const RgbImage& picture) {
  RgbImage image{kMenuPictureWidth, kMenuPictureHeight,
                 std::vector<std::uint8_t>(std::size_t{kMenuPictureWidth} * kMenuPictureHeight * kRgbBytes)};
  // A picture with no size gives a black background, as the vector starts zeroed; going on would
  // read from a buffer with no pixels.
  if (picture.width <= 0 || picture.height <= 0) return image;
  for (int y = 0; y < kMenuPictureHeight; ++y) {
    // Multiplying before dividing keeps the result below the source height: for 200 source rows,
    // row 479 reads 479 * 200 / 480 = 199.
    const int source_y = y * picture.height / kMenuPictureHeight;
    for (int x = 0; x < kMenuPictureWidth; ++x) {
      const int source_x = x * picture.width / kMenuPictureWidth;
      const std::size_t from = (static_cast<std::size_t>(source_y) * static_cast<std::size_t>(picture.width) +
                                static_cast<std::size_t>(source_x)) *
                               kRgbBytes;
      const std::size_t to =
          (static_cast<std::size_t>(y) * kMenuPictureWidth + static_cast<std::size_t>(x)) * kRgbBytes;
      for (int channel = 0; channel < kRgbBytes; ++channel) {
        // The product is an int, so it cannot overflow a byte; a full channel of 255 becomes 85.
        image.rgb[to + static_cast<std::size_t>(channel)] = static_cast<std::uint8_t>(
            picture.rgb[from + static_cast<std::size_t>(channel)] * kDimNumerator / kDimDenominator);
      }
    }
  }
  return image;
}

}  // namespace

RgbImage MenuPicture(const RgbImage& picture, const std::vector<MenuLine>& lines) {
  RgbImage image = Scaled(picture);
  Canvas canvas(image);
  constexpr int kColumns = kMenuPictureWidth / kBitmapGlyphWidth;
  constexpr int kRows = kMenuPictureHeight / kTextGlyphHeight;
  // Two rows more than the lines, for the border, but no more than the grid's 30: lines beyond the
  // first 28 are not drawn. With 14 lines the box has 16 rows, from row 7 to row 22.
  const int box_rows = std::min(static_cast<int>(lines.size()) + 2, kRows);
  const int left = (kColumns - kBoxColumns) / 2;
  const int top = (kRows - box_rows) / 2;
  const int right = left + kBoxColumns - 1;
  const int bottom = top + box_rows - 1;
  for (int column = left; column <= right; ++column) {
    canvas.Character(column, top, kAcross, kTextColor, kBoxColor);
    canvas.Character(column, bottom, kAcross, kTextColor, kBoxColor);
  }
  // The corners come after the edges, which have already written a straight piece into these four
  // cells.
  canvas.Character(left, top, kTopLeft, kTextColor, kBoxColor);
  canvas.Character(right, top, kTopRight, kTextColor, kBoxColor);
  canvas.Character(left, bottom, kBottomLeft, kTextColor, kBoxColor);
  canvas.Character(right, bottom, kBottomRight, kTextColor, kBoxColor);
  for (int row = top + 1; row < bottom; ++row) {
    // The rows inside the border number at most lines.size(), so the index stays in range; with no
    // lines this loop does not run.
    const MenuLine& line = lines[static_cast<std::size_t>(row - top - 1)];
    canvas.Character(left, row, kDown, kTextColor, kBoxColor);
    canvas.Character(right, row, kDown, kTextColor, kBoxColor);
    const std::uint32_t ink = line.selected ? kChosenTextColor : kTextColor;
    const std::uint32_t paper = line.selected ? kChosenColor : kBoxColor;
    // The title is centred; the other lines start two cells in.
    const bool title = row == top + 1;
    // The box covers columns 8 to 71, so a title of 14 characters starts at 8 + (64 - 14) / 2 =
    // 33.
    const int text_left = title ? left + (kBoxColumns - static_cast<int>(line.text.size())) / 2 : left + 2;
    // Goes over the full inner width, not just the text, so that the chosen line's colour makes an
    // unbroken bar.
    for (int column = left + 1; column < right; ++column) {
      const int at = column - text_left;
      // The cell before the right border stays blank, so an ordinary line shows at most 60
      // characters and the rest is cut off.
      const bool inside = at >= 0 && at < static_cast<int>(line.text.size()) && column < right - 1;
      // The cast keeps codes above 127 positive where char is signed.
      canvas.Character(column, row, inside ? static_cast<std::uint8_t>(line.text[static_cast<std::size_t>(at)]) : ' ',
                       ink, paper);
    }
  }
  return image;
}

}  // namespace zoomling
