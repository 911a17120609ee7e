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
  if (delay_ms == 0) {
    pc.Spend(Cost::kBiosCall);
  } else {
    pc.AdvanceBy(std::uint64_t{delay_ms} * kMicrosecondsPerMillisecond);
  }
}

// Each read of the clock is a call that takes its time; the value is the clock as the call starts.
std::uint32_t BiosTickCount() {
  Pc& pc = ThePc();
  // Within one day the product stays far below 2^64.
  const auto ticks = static_cast<std::uint32_t>(TimeOfDay_us(pc) * kTicksPerDay / kMicrosecondsPerDay);
  pc.Spend(Cost::kBiosCall);
  return ticks;
}

std::uint32_t TimeOfDayHundredths() {
  Pc& pc = ThePc();
  const auto hundredths = static_cast<std::uint32_t>(TimeOfDay_us(pc) / kMicrosecondsPerHundredth);
  pc.Spend(Cost::kDosCall);
  return hundredths;
}

void Randomize() {
  Pc& pc = ThePc();
  pc.random_seed = TimeOfDayHundredths();
}

std::int32_t Random(std::int32_t range) {
  Pc& pc = ThePc();
  pc.Spend(Cost::kLibraryCall);
  if (range <= 0) return 0;
  pc.random_seed = pc.random_seed * kRandomMultiplier + 1;
  return static_cast<std::int32_t>((std::uint64_t{pc.random_seed} * static_cast<std::uint64_t>(range)) >> 32);
}

}  // namespace zoomling
