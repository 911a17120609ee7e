#pragma once
// Where F12 puts the next screenshot.

#include <filesystem>
#include <optional>

namespace zoomling {

// The first of zoomling-001.png ... zoomling-999.png that directory does not have yet;
// nothing when all are taken.
std::optional<std::filesystem::path> NextScreenshotPath(const std::filesystem::path& directory);

}  // namespace zoomling
