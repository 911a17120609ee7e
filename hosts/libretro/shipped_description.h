#pragma once
// The shipped file_id.diz, carried inside the core: a core is installed on its own.

#include <string_view>

namespace zoomling {

std::string_view ShippedDescription();

}  // namespace zoomling
