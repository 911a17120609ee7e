#pragma once
// The PC speaker. A tone sounds until it is changed or stopped.

#include <cstdint>

namespace zoomling {

void Sound(std::uint16_t frequency_hz);  // 18 Hz or less leaves the speaker as it is
void NoSound();

}  // namespace zoomling
