#pragma once
// The lenient decimal parsers of the command line: they never fail.

#include <cstdint>
#include <string_view>

namespace zoomling {

std::int16_t ParseInt(std::string_view text);
double ParseReal(std::string_view text);
double PowerOfTen(double base, std::int16_t count);

}  // namespace zoomling
