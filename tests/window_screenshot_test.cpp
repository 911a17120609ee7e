/*
 * Checks how the next screenshot's name is picked in a scratch directory: numbering starts at 001,
 * names already present are skipped, and no path comes back once 999 is taken.
 */
#include "hosts/window/window_screenshot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "tests/support/scratch_directory.h"

namespace zoomling {
namespace {

TEST(WindowScreenshot, TakesTheFirstFreeNumber) {
  const testing::ScratchDirectory scratch;
  const std::filesystem::path& directory = scratch.path();
  EXPECT_EQ(NextScreenshotPath(directory), directory / "zoomling-001.png");

  std::ofstream(directory / "zoomling-001.png") << "x";
  std::ofstream(directory / "zoomling-003.png") << "x";
  std::filesystem::create_symlink("nowhere", directory / "zoomling-002.png");  // taken, even dangling
  // A check that followed the symlink would find no target and hand out 002.
  EXPECT_EQ(NextScreenshotPath(directory), directory / "zoomling-004.png");

  for (int number = 4; number <= 999; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "zoomling-%03d.png", number);
    std::ofstream(directory / name) << "x";
  }
  EXPECT_FALSE(NextScreenshotPath(directory).has_value());
}

}  // namespace
}  // namespace zoomling
