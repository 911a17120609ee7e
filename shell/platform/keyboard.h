#pragma once
// The BIOS keyboard buffer. An extended key reads as 0 and then its scan code.

#include <cstdint>

namespace zoomling {

bool KeyPressed();       // true while a code waits, also the second code of an extended key
std::uint8_t ReadKey();  // waits for the next code

}  // namespace zoomling
