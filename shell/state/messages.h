#pragma once
// Text-mode alerts and prompts, and the tick counter.

#include <cstdint>
#include <string_view>

namespace zoomling {

void ShowAlert(std::string_view text);
void DriverAlert(std::string_view text);
std::uint8_t AskKey(std::string_view prompt);
// Behind the last prompt, the one that hands the computer back to the operating system.
constexpr int kPromptBackground = 7;  // light grey
std::uint32_t ReadTicks();            // ticks since midnight, 18.2 a second
// The ticks from one reading to a later one, less than a day apart: the counter's restart at
// midnight is counted through, so a wait measured this way never stretches or ends early.
std::uint32_t TicksBetween(std::uint32_t earlier_ticks, std::uint32_t later_ticks);

}  // namespace zoomling
