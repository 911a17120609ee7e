#include "shell/platform/clock.h"

#include "shell/platform/pc.h"
#include "shell/platform/time_units.h"

namespace zoomling {
namespace {
constexpr std::uint32_t kRandomMultiplier = 134775813;

std::uint64_t TimeOfDay_us(const Pc& pc) {
  return (pc.settings.start_time_of_day_us + pc.now_us) % kMicrosecondsPerDay;
}

}  // namespace

void Delay(std::uint16_t delay_ms) {
  Pc& pc = ThePc();
  pc.AdvanceBy(delay_ms == 0 ? kPollStep_us : std::uint64_t{delay_ms} * kMicrosecondsPerMillisecond);
}

std::uint32_t BiosTickCount() {
  // Within one day the product stays far below 2^64.
  return static_cast<std::uint32_t>(TimeOfDay_us(ThePc()) * kTicksPerDay / kMicrosecondsPerDay);
}

std::uint32_t TimeOfDayHundredths() {
  return static_cast<std::uint32_t>(TimeOfDay_us(ThePc()) / kMicrosecondsPerHundredth);
}

void Randomize() {
  Pc& pc = ThePc();
  pc.random_seed = TimeOfDayHundredths();
}

std::int32_t Random(std::int32_t range) {
  if (range <= 0) return 0;
  Pc& pc = ThePc();
  pc.random_seed = pc.random_seed * kRandomMultiplier + 1;
  return static_cast<std::int32_t>((std::uint64_t{pc.random_seed} * static_cast<std::uint64_t>(range)) >> 32);
}

}  // namespace zoomling
