#include "hosts/window/window_screenshot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace zoomling {
namespace {

TEST(WindowScreenshot, TakesTheFirstFreeNumber) {
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("window_screenshot_test_" + std::to_string(getpid()));
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory);
  EXPECT_EQ(NextScreenshotPath(directory), directory / "zoomling-001.png");

  std::ofstream(directory / "zoomling-001.png") << "x";
  std::ofstream(directory / "zoomling-003.png") << "x";
  std::filesystem::create_symlink("nowhere", directory / "zoomling-002.png");  // taken, even dangling
  EXPECT_EQ(NextScreenshotPath(directory), directory / "zoomling-004.png");

  for (int number = 4; number <= 999; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "zoomling-%03d.png", number);
    std::ofstream(directory / name) << "x";
  }
  EXPECT_FALSE(NextScreenshotPath(directory).has_value());
  std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace zoomling
