#include "shell/platform/display_timing.h"

#include "shell/platform/pc.h"
#include "shell/platform/time_units.h"

namespace zoomling {
namespace {

constexpr std::uint64_t kRefreshesPerBlinkStep = 8;

// The n-th refresh of a display that counts rate_hz a second starts at n / rate_hz s, in whole
// microseconds rounded up.
std::uint64_t RefreshStart_us(std::uint64_t refresh, std::uint64_t rate_hz) {
  return (refresh * kMicrosecondsPerSecond + rate_hz - 1) / rate_hz;
}

}  // namespace

int RefreshRate_hz(const VideoMemory& video) {
  return video.graphics_mode ? video.mode.refresh_rate_hz : kTextModeRefreshRate_hz;
}

std::uint64_t NextRetrace_us(const VideoMemory& video, std::uint64_t time_us) {
  const auto rate_hz = static_cast<std::uint64_t>(RefreshRate_hz(video));
  return RefreshStart_us(time_us * rate_hz / kMicrosecondsPerSecond + 1, rate_hz);
}

std::uint64_t TextBlinkStepAt(std::uint64_t time_us) {
  return time_us * kTextModeRefreshRate_hz / (kRefreshesPerBlinkStep * kMicrosecondsPerSecond);
}

std::uint64_t TextBlinkStepStart_us(std::uint64_t step) {
  return RefreshStart_us(step * kRefreshesPerBlinkStep, kTextModeRefreshRate_hz);
}

}  // namespace zoomling
