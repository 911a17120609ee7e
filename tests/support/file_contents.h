#pragma once
// A file's bytes, for tests that look at what was written.

#include <filesystem>
#include <string>

namespace zoomling::testing {

// The whole file; "" when it is missing or cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

}  // namespace zoomling::testing
