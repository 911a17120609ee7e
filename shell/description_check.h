#pragma once
// The check of the shipped description file, file_id.diz.

#include <array>
#include <string_view>

#include "shell/state/world_state.h"

namespace zoomling {

extern const std::array<std::string_view, kDescriptionLineCount> descriptionLines;

// Lists and judges the file; when it is bad, offers the rebuild and ends the program.
void CheckDescriptionFile();

}  // namespace zoomling
