#pragma once
// The one vocabulary of time. The machine, its hosts and their files count time in whole
// microseconds (names end in _us); settings, scripts and traces speak milliseconds (_ms).
// Signed, so that the same constants serve virtual time (unsigned) and wall-clock differences.

#include <cstdint>

namespace zoomling {

inline constexpr std::int64_t kNanosecondsPerMicrosecond = 1000;
inline constexpr std::int64_t kMicrosecondsPerMillisecond = 1000;
inline constexpr std::int64_t kMicrosecondsPerHundredth = 10 * kMicrosecondsPerMillisecond;
inline constexpr std::int64_t kMicrosecondsPerSecond = 1000 * kMicrosecondsPerMillisecond;
inline constexpr std::int64_t kMicrosecondsPerMinute = 60 * kMicrosecondsPerSecond;
inline constexpr std::int64_t kMicrosecondsPerHour = 60 * kMicrosecondsPerMinute;
inline constexpr std::int64_t kMicrosecondsPerDay = 24 * kMicrosecondsPerHour;

// The time of day a machine starts at when nothing else sets it: noon.
inline constexpr std::uint64_t kDefaultStartTimeOfDay_us = 12 * kMicrosecondsPerHour;

}  // namespace zoomling
