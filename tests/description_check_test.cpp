/*
 * Ties the description lines compiled into the game to the shipped file_id.diz, byte for byte, and
 * checks that they form a closed box.
 */
#include "shell/description_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/file_contents.h"
#include "tests/support/game_run.h"

namespace zoomling {
namespace {

std::string ShippedFile() { return testing::ReadWholeFile(testing::SourceDir() / "file_id.diz"); }

std::string ExpectedFile() {
  std::string bytes;
  for (std::size_t line = 0; line < descriptionLines.size(); ++line) {
    bytes += descriptionLines[line];
    // CR LF stands between lines only, so the file ends with the box's last corner.
    if (line + 1 < descriptionLines.size()) bytes += "\r\n";
  }
  return bytes;
}

TEST(DescriptionFile, ShippedFileHoldsTheExpectedLines) {
  // Ten lines of 45 bytes and nine separators of 2 bytes: 450 + 18 = 468.
  EXPECT_EQ(ShippedFile().size(), 468u);
  EXPECT_EQ(ShippedFile(), ExpectedFile());
}

TEST(DescriptionFile, LinesAreA45ByteBoxOfSingleLines) {
  // Comes first because front and back below need lines that are not empty.
  for (std::string_view line : descriptionLines) ASSERT_EQ(line.size(), 45u);
  EXPECT_EQ(descriptionLines[0].front(), '\xDA');
  EXPECT_EQ(descriptionLines[0].back(), '\xBF');
  EXPECT_EQ(descriptionLines[9].front(), '\xC0');
  EXPECT_EQ(descriptionLines[9].back(), '\xD9');
  for (std::size_t line = 1; line < 9; ++line) {
    EXPECT_EQ(descriptionLines[line].front(), '\xB3');
    EXPECT_EQ(descriptionLines[line].back(), '\xB3');
  }
  EXPECT_NE(descriptionLines[2].find("oomling"), std::string_view::npos);
}

}  // namespace
}  // namespace zoomling
