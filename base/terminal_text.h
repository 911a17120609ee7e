#pragma once
// What the program says on stderr may quote outside input (a script line, a variable's value, a
// path). Control bytes and bytes beyond ASCII are shown as \xNN, so none reaches the terminal raw.

#include <string>
#include <string_view>

namespace zoomling {

std::string ForTerminal(std::string_view text);

}  // namespace zoomling
