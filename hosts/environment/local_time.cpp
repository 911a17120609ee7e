/*
 * Reads the system clock and reduces it to the microseconds since local midnight, in the process's
 * time zone.
 */
#include "hosts/environment/local_time.h"

#include <ctime>

#include "shell/platform/time_units.h"

namespace zoomling {

std::uint64_t LocalTimeOfDay_us() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const std::uint64_t since_midnight_us =
      static_cast<std::uint64_t>(local.tm_hour * kMicrosecondsPerHour + local.tm_min * kMicrosecondsPerMinute +
                                 local.tm_sec * kMicrosecondsPerSecond) +
      static_cast<std::uint64_t>(now.tv_nsec) / kNanosecondsPerMicrosecond;
  // Integer division drops what is left of a hundredth: 12,345,678 becomes 12,340,000.
  return since_midnight_us / kMicrosecondsPerHundredth * kMicrosecondsPerHundredth;
}

}  // namespace zoomling
