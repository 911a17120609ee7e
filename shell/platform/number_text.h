#pragma once
// Numbers as the PC's Pascal wrote them: right-aligned in a minimum field width, reals in fixed
// notation rounded half away from zero.

#include <cstdint>
#include <string>

namespace zoomling {

std::string IntegerText(std::int64_t value, int width = 0);
std::string FixedText(double value, int width, int decimals);

}  // namespace zoomling
