#pragma once
// Time, the BIOS tick counter and the random generator seeded from the time of day.

#include <cstdint>

namespace zoomling {

inline constexpr std::uint32_t kTicksPerDay = 1573040;
void Delay(std::uint16_t delay_ms);  // exactly delay_ms; Delay(0) costs a BIOS call
std::uint32_t BiosTickCount();       // ticks since midnight, 18.2065 a second
std::uint32_t TimeOfDayHundredths();
void Randomize();                         // seeds from the time of day in hundredths of a second
std::int32_t Random(std::int32_t range);  // 0 .. range - 1; 0 when range <= 0

}  // namespace zoomling
