#pragma once
// Where the running program's own file is, so that it finds what was installed beside it.

#include <filesystem>
#include <optional>

namespace zoomling {

// Nothing when it cannot be told.
std::optional<std::filesystem::path> ThisProgramFile();

}  // namespace zoomling
