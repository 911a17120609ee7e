#pragma once
// The BIOS keyboard buffer. An extended key reads as 0 and then its scan code.

#include <cstdint>

namespace zoomling {

// The control characters that the game and the hosts name.
inline constexpr std::uint8_t kBackspaceKey = 8;
inline constexpr std::uint8_t kTabKey = 9;
inline constexpr std::uint8_t kEnterKey = 13;
inline constexpr std::uint8_t kEscKey = 27;

bool KeyPressed();       // true while a code waits, also the second code of an extended key
std::uint8_t ReadKey();  // waits for the next code

}  // namespace zoomling
