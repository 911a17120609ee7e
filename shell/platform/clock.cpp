#include "shell/platform/clock.h"

#include "shell/platform/pc.h"

namespace zoomling {
namespace {

constexpr std::uint64_t kMicrosecondsPerDay = 86400ull * 1000000;
constexpr std::uint64_t kMicrosecondsPerHundredth = 10000;
constexpr std::uint64_t kMicrosecondsPerMillisecond = 1000;
constexpr std::uint32_t kRandomMultiplier = 134775813;

std::uint64_t TimeOfDayUs(const Pc& pc) { return (pc.settings.start_time_of_day_us + pc.now_us) % kMicrosecondsPerDay; }

}  // namespace

void Delay(std::uint16_t delay_ms) {
  Pc& pc = ThePc();
  pc.AdvanceBy(delay_ms == 0 ? kPollStep_us : std::uint64_t{delay_ms} * kMicrosecondsPerMillisecond);
}

std::uint32_t BiosTickCount() {
  // Within one day the product stays far below 2^64.
  return static_cast<std::uint32_t>(TimeOfDayUs(ThePc()) * kTicksPerDay / kMicrosecondsPerDay);
}

std::uint32_t TimeOfDayHundredths() {
  return static_cast<std::uint32_t>(TimeOfDayUs(ThePc()) / kMicrosecondsPerHundredth);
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
