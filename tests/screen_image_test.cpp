// The picture a monitor shows: graphics through the palette or the fixed colours, the text
// screen in 9 x 16 cells with its blinking, and the PNG it is saved as.

#include "shell/platform/screen_image.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

#include "base/png/png_file.h"
#include "shell/platform/graphics.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/test_machine.h"

namespace zoomling::testing {
namespace {

// The parts are int, not bytes, so that the operator below prints them as numbers and not as
// characters.
struct Rgb {
  int red, green, blue;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.red << "," << c.green << "," << c.blue << ")";
}

// Pixels lie row by row with three bytes each: in an image 640 wide, (1, 0) starts at byte 3 and
// (0, 1) at byte 1920. Nothing checks the range, so tests assert the image's size first where it
// is in doubt.
Rgb At(const RgbImage& image, int x, int y) {
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 3;
  return {image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]};
}

TEST(ScreenImage, GraphicsShowThroughThePalette) {
  TestMachine machine;
  PutPixel(0, 0, 15);
  PutPixel(1, 0, 6);
  PutPixel(2, 0, 3);
  // Colour registers hold levels from 0 to 63, which are stretched to 0 to 255: 1 shows as 4, 21
  // as 85 and 42 as 170. Pixel 2 was drawn before this change and shows it all the same, as the
  // colours are looked up when the screen is composed.
  SetRGBPalette(3, 1, 21, 42);
  // This redirects entry 4 to register 3, so two different pixel values come out in one colour.
  SetPalette(4, 3);
  PutPixel(3, 0, 4);
  const RgbImage image = ComposeScreen(machine.pc, machine.pc.now_us);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 480);
  ASSERT_EQ(image.rgb.size(), 640u * 480 * 3);
  EXPECT_EQ(At(image, 0, 0), (Rgb{255, 255, 255}));
  EXPECT_EQ(At(image, 1, 0), (Rgb{170, 85, 0})) << "entry 6 shows brown";
  EXPECT_EQ(At(image, 2, 0), (Rgb{4, 85, 170}));
  EXPECT_EQ(At(image, 3, 0), (Rgb{4, 85, 170})) << "entry 4 now shows register 3";
  EXPECT_EQ(At(image, 4, 0), (Rgb{0, 0, 0}));
}

TEST(ScreenImage, FixedColourAdaptersIgnoreThePalette) {
  {
    TestMachine machine(Adapter::kCga);
    PutPixel(0, 0, 1);
    // These three calls would turn the pixel black or red if the palette counted here; it has to
    // stay white.
    SetRGBPalette(63, 0, 0, 0);
    SetRGBPalette(1, 63, 0, 0);
    SetPalette(1, 4);
    const RgbImage image = ComposeScreen(machine.pc, machine.pc.now_us);
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 200);
    EXPECT_EQ(At(image, 0, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(At(image, 1, 0), (Rgb{0, 0, 0}));
  }
  {
    TestMachine machine(Adapter::kCga4);
    // Each pixel's column is also its colour number, so the four expectations below read the
    // colours in order.
    for (int color = 0; color < 4; ++color) PutPixel(color, 0, color);
    SetRGBPalette(1, 63, 0, 0);
    const RgbImage image = ComposeScreen(machine.pc, machine.pc.now_us);
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(At(image, 0, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(At(image, 1, 0), (Rgb{85, 255, 255})) << "cyan";
    EXPECT_EQ(At(image, 2, 0), (Rgb{255, 85, 255})) << "magenta";
    EXPECT_EQ(At(image, 3, 0), (Rgb{255, 255, 255}));
  }
}

class TextScreenImage : public ::testing::Test {
 protected:
  // The cursor waits in the last cell of the last row, where it cannot add its colour to the cells
  // that the tests look at.
  TextScreenImage() : machine(Adapter::kVga, false) {
    machine.pc.text.cursor_column = 80;
    machine.pc.text.cursor_row = 25;
  }
  void SetCell(int column, int row, std::uint8_t character, std::uint8_t attribute) {
    // Columns and rows count from 1 and the cells lie row by row: column 41 of row 12 is cell 11 *
    // 80 + 40 = 920.
    machine.pc.text.cells[static_cast<std::size_t>((row - 1) * kTextColumns + column - 1)] = {character, attribute};
  }
  // The colours in a cell, counted.
  std::map<std::tuple<int, int, int>, int> CellColours(const RgbImage& image, int column, int row) {
    std::map<std::tuple<int, int, int>, int> count;
    // A cell is 9 pixels wide and 16 high: column 2 of row 1 covers x from 9 to 17 and y from 0 to
    // 15.
    for (int y = (row - 1) * 16; y < row * 16; ++y) {
      for (int x = (column - 1) * 9; x < column * 9; ++x) {
        const Rgb c = At(image, x, y);
        ++count[{c.red, c.green, c.blue}];
      }
    }
    return count;
  }
  TestMachine machine;
};

TEST_F(TextScreenImage, CellsUseTheVgaTextColours) {
  // The low four bits of an attribute choose the character's colour and the next three the
  // background, so 0x1E is colour 14 on colour 1.
  SetCell(1, 1, 'A', 0x1E);  // yellow on blue
  SetCell(2, 1, ' ', 0x60);  // brown background
  const RgbImage image = ComposeScreen(machine.pc, machine.pc.now_us);
  ASSERT_EQ(image.width, 720);
  ASSERT_EQ(image.height, 400);
  const auto colours = CellColours(image, 1, 1);
  // Exactly two colours means that the edges of the character are not smoothed.
  EXPECT_EQ(colours.size(), 2u);
  EXPECT_TRUE(colours.contains({255, 255, 85}));
  EXPECT_TRUE(colours.contains({0, 0, 170}));
  // A space draws nothing, so all 9 * 16 = 144 pixels show the background, the ninth column
  // included.
  EXPECT_EQ(CellColours(image, 2, 1), (std::map<std::tuple<int, int, int>, int>{{{170, 85, 0}, 144}}));
  EXPECT_EQ(At(image, 0, 16), (Rgb{0, 0, 0})) << "the cleared screen is black";
}

TEST_F(TextScreenImage, OnlyLineDrawingRunsIntoTheNinthColumn) {
  // Characters are drawn eight pixels wide. VGA repeats the eighth column in the ninth for codes
  // 0xC0 to 0xDF, so that lines join up, and fills it with background for the others.
  SetCell(1, 1, 0xC4, 0x07);  // horizontal line
  SetCell(2, 1, 0xB2, 0x07);  // dark shade, before the line-drawing range
  const RgbImage image = ComposeScreen(machine.pc, machine.pc.now_us);
  constexpr Rgb kGrey{170, 170, 170};
  int line_rows = 0, shade_rows = 0;
  for (int y = 0; y < 16; ++y) {
    line_rows += At(image, 0, y) == kGrey;
    EXPECT_EQ(At(image, 8, y), At(image, 7, y)) << y;
    shade_rows += At(image, 9 + 7, y) == kGrey;
    EXPECT_EQ(At(image, 9 + 8, y), (Rgb{0, 0, 0})) << y;
  }
  // Without these counts, characters that drew nothing would pass, because black equals black in
  // every row above.
  EXPECT_GT(line_rows, 0);
  EXPECT_GT(shade_rows, 0);
}

// The moment shown sets the phases, not the machine's clock; an image brought to another phase by
// recomposing the blinking cells and the cursor alone is the image composed whole at that phase.
TEST_F(TextScreenImage, BlinkingCharactersAndTheCursorFollowTheMomentShown) {
  // Bit 7 of the attribute makes a character blink: 0x8F is colour 15 blinking, and 0x9E is 0x1E
  // with that bit added.
  SetCell(1, 1, 0xDB, 0x8F);   // blinking white block
  SetCell(40, 12, 'Z', 0x9E);  // blinking yellow on blue
  SetCell(41, 12, 'Z', 0x1E);  // the same, steady
  machine.pc.text.cursor_column = 3;
  machine.pc.text.cursor_row = 2;
  // The machine's clock is put at 5 seconds, away from the moments shown below, so a composer that
  // read the clock instead of its argument would show the wrong phases.
  machine.pc.AdvanceBy(5'000'000 - machine.pc.now_us);
  RgbImage carried = ComposeScreen(machine.pc, 0);
  struct Phase {
    std::uint64_t frame;
    bool character_shown, cursor_shown;
  };
  // The cursor changes every 8 frames and the characters every 16, so frames 0 to 24 give all four
  // combinations and 32 starts over. The last step goes back to 8, since an image must also be
  // carried to an earlier moment.
  for (const Phase& phase : {Phase{0, true, true}, Phase{8, true, false}, Phase{16, false, true},
                             Phase{24, false, false}, Phase{32, true, true}, Phase{8, true, false}}) {
    // At 70 frames a second, frame 8 starts at 114285.7 microseconds. The division cuts that to
    // 114285, still in frame 7, and the added microsecond moves it into frame 8.
    const std::uint64_t shown_us = phase.frame * 1'000'000 / 70 + 1;
    const RgbImage image = ComposeScreen(machine.pc, shown_us);
    EXPECT_EQ(At(image, 3, 3) == (Rgb{255, 255, 255}), phase.character_shown) << phase.frame;
    const int cursor_x = 2 * 9 + 3, cursor_y = 16;
    EXPECT_EQ(At(image, cursor_x, cursor_y + 14) == (Rgb{170, 170, 170}), phase.cursor_shown) << phase.frame;
    EXPECT_EQ(At(image, cursor_x, cursor_y + 15) == (Rgb{170, 170, 170}), phase.cursor_shown) << phase.frame;
    EXPECT_EQ(At(image, cursor_x, cursor_y + 13), (Rgb{0, 0, 0}));
    // The one image goes through all phases in turn, so a cell left out at one step would still
    // differ at a later one.
    RecomposeBlinkingCells(machine.pc.text, shown_us, carried);
    EXPECT_TRUE(carried.rgb == image.rgb) << phase.frame;
  }
}

class PngFile : public ::testing::Test {
 protected:
  testing::ScratchDirectory scratch;
  // Members are initialised in the order they are declared, so scratch has to come before this
  // reference into it.
  const std::filesystem::path& directory = scratch.path();
};

TEST_F(PngFile, WritesTheImageAndReadsBackTheSame) {
  // Six pixels of three bytes each, chosen so that swapped rows, columns or colour parts would
  // change the bytes read back.
  RgbImage image{3, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 4, 5, 6, 7, 8, 9}};
  const std::string path = (directory / "shot.png").string();
  std::string error;
  ASSERT_TRUE(WritePng(image, path, error)) << error;
  png_image read{};
  read.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&read, path.c_str()));
  // The format is set between the two calls: beginning the read fills in the file's own format,
  // and PNG_IMAGE_SIZE and the finishing call go by the one set here.
  read.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(read));
  ASSERT_TRUE(png_image_finish_read(&read, nullptr, pixels.data(), 0, nullptr));
  EXPECT_EQ(read.width, 3u);
  EXPECT_EQ(read.height, 2u);
  EXPECT_EQ(pixels, image.rgb);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory), {}), 1) << "no temporary file left";
}

TEST_F(PngFile, FailuresLeaveNothingBehind) {
  const RgbImage image{2, 2, std::vector<std::uint8_t>(12, 7)};
  std::string error;
  EXPECT_FALSE(WritePng(image, (directory / "missing" / "shot.png").string(), error));
  EXPECT_EQ(error, "No such file or directory");
  // A 2 x 2 image needs 2 * 2 * 3 = 12 bytes, so 11 are refused, as is an image without any
  // pixels.
  EXPECT_FALSE(WritePng(RgbImage{2, 2, std::vector<std::uint8_t>(11, 7)}, (directory / "short.png").string(), error));
  EXPECT_FALSE(WritePng(RgbImage{}, (directory / "empty.png").string(), error));
  // A directory at the target cannot be replaced by a file; it is also the single entry counted at
  // the end.
  std::filesystem::create_directory(directory / "taken.png");
  EXPECT_FALSE(WritePng(image, (directory / "taken.png").string(), error));
  EXPECT_EQ(error, "is a directory");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory), {}), 1) << "only the directory in the way";
}

TEST_F(PngFile, ReplacesAnOldShotWhole) {
  const std::string path = (directory / "shot.png").string();
  // The unnamed stream closes at the end of this statement, so the old content is in the file
  // before WritePng starts.
  std::ofstream(path) << "old";
  std::string error;
  ASSERT_TRUE(WritePng(RgbImage{1, 1, {9, 9, 9}}, path, error)) << error;
  std::ifstream in(path, std::ios::binary);
  std::string signature(4, '\0');
  in.read(signature.data(), 4);
  EXPECT_EQ(signature, "\x89PNG");
}

}  // namespace
}  // namespace zoomling::testing
