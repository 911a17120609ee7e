#pragma once
// What `zoomer --replay` and `zoomer --verify` are given: a replay link, or a recording's file.

#include <optional>
#include <string>

#include "hosts/script/script.h"

namespace zoomling {

// The recording, holding only a recording's commands; nothing, after a line on stderr naming the
// option and saying what is wrong, when it is neither a link that can be read nor such a file.
std::optional<Script> ReadSharedRecording(const std::string& option, const std::string& link_or_file);

}  // namespace zoomling
