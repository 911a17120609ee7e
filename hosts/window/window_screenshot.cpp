/*
 * Finds a free numbered name for a screenshot by probing the directory from the lowest number up;
 * it creates no file.
 */
#include "hosts/window/window_screenshot.h"

#include <cstdio>
#include <system_error>

namespace zoomling {
namespace {

constexpr int kFirstScreenshotNumber = 1;
constexpr int kLastScreenshotNumber = 999;

}  // namespace

std::optional<std::filesystem::path> NextScreenshotPath(const std::filesystem::path& directory) {
  for (int number = kFirstScreenshotNumber; number <= kLastScreenshotNumber; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "zoomling-%03d.png", number);
    std::filesystem::path path = directory / name;
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as taken, as does a name
    // whose check fails for another reason.
    if (std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::not_found) return path;
  }
  return std::nullopt;
}

}  // namespace zoomling
