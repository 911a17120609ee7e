#pragma once
// Text-mode alerts and prompts, and the tick counter.

#include <cstdint>
#include <string_view>

namespace zoomling {

void ShowAlert(std::string_view text);
void DriverAlert(std::string_view text);
std::uint8_t AskKey(std::string_view prompt);
std::uint16_t ReadTicks();

}  // namespace zoomling
