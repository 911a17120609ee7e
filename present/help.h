#pragma once
// The seven-page help in text mode.

#include <cstdint>

namespace zoomling {

void ShowHelp();
void WriteHelpPage(std::int16_t page);

}  // namespace zoomling
