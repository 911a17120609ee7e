#include "hosts/pacing/display_refresh.h"

#include "shell/platform/time_units.h"

namespace zoomling {
namespace {
constexpr int kVgaRefreshRate_hz = 70;
constexpr int kVga480LineRefreshRate_hz = 60;
constexpr int kHerculesRefreshRate_hz = 50;
constexpr int kVgaLinesAt60Hz = 480;
constexpr int kHerculesLines = 348;
static_assert(kFirstRefreshRate_hz == kVga480LineRefreshRate_hz);
}  // namespace

int RefreshRate_hz(bool graphics_mode, int mode_height) {
  if (!graphics_mode) return kVgaRefreshRate_hz;
  if (mode_height == kVgaLinesAt60Hz) return kVga480LineRefreshRate_hz;
  if (mode_height == kHerculesLines) return kHerculesRefreshRate_hz;
  return kVgaRefreshRate_hz;
}

std::uint64_t MicrosecondsOf(std::int64_t ticks) {
  const auto per_second = static_cast<std::uint64_t>(kMicrosecondsPerSecond);
  const auto whole_ticks = static_cast<std::uint64_t>(ticks);
  return (whole_ticks * per_second + kVideoTicksPerSecond - 1) / kVideoTicksPerSecond;
}

}  // namespace zoomling
