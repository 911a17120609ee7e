#include "hosts/environment/environment.h"

#include <charconv>
#include <cstdlib>

#include "base/terminal_text.h"
#include "shell/platform/time_units.h"

namespace zoomling {
namespace {

constexpr int kHighestVolumePercent = 100;
// Beyond this a limit in microseconds would no longer fit the clock.
constexpr std::uint64_t kLongestTimeLimit_ms = 1000000000000ull;
constexpr std::uint64_t kLatestHour = 23;
constexpr std::uint64_t kLatestMinuteOrSecond = 59;

std::optional<std::uint64_t> ParseWholeNumber(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> ParseDigits(std::string_view text, std::size_t fewest, std::size_t most) {
  if (text.size() < fewest || text.size() > most) return std::nullopt;
  return ParseWholeNumber(text);
}

[[noreturn]] void Reject(std::string_view variable, std::string_view value, std::string_view expected) {
  throw EnvironmentError(std::string(variable) + "=\"" + ForTerminal(value) + "\" is not valid: expected " +
                         std::string(expected));
}

}  // namespace

std::optional<std::uint64_t> ParseTimeOfDay(std::string_view text) {
  const std::size_t first_colon = text.find(':');
  if (first_colon == std::string_view::npos || text.size() != first_colon + 9 || text[first_colon + 3] != ':' ||
      text[first_colon + 6] != '.') {
    return std::nullopt;
  }
  const auto hours = ParseDigits(text.substr(0, first_colon), 1, 2);
  const auto minutes = ParseDigits(text.substr(first_colon + 1, 2), 2, 2);
  const auto seconds = ParseDigits(text.substr(first_colon + 4, 2), 2, 2);
  const auto hundredths = ParseDigits(text.substr(first_colon + 7, 2), 2, 2);
  if (!hours || !minutes || !seconds || !hundredths || *hours > kLatestHour || *minutes > kLatestMinuteOrSecond ||
      *seconds > kLatestMinuteOrSecond) {
    return std::nullopt;
  }
  return *hours * kMicrosecondsPerHour + *minutes * kMicrosecondsPerMinute + *seconds * kMicrosecondsPerSecond +
         *hundredths * kMicrosecondsPerHundredth;
}

HostEnvironment ReadHostEnvironment(const std::function<const char*(const char*)>& lookup) {
  HostEnvironment environment;
  auto value_of = [&](const char* variable) -> std::string_view {
    const char* value = lookup(variable);
    return value == nullptr ? std::string_view() : std::string_view(value);
  };

  if (auto host = value_of("ZOOMLING_HOST"); !host.empty()) {
    if (host == "window") {
      environment.host = HostKind::kWindow;
    } else if (host == "headless") {
      environment.host = HostKind::kHeadless;
    } else {
      Reject("ZOOMLING_HOST", host, "window or headless");
    }
  }
  if (auto machine = value_of("ZOOMLING_MACHINE"); !machine.empty()) {
    environment.machine = ParseMachineName(machine);
    if (!environment.machine) Reject("ZOOMLING_MACHINE", machine, kMachineNames);
  }
  if (auto adapter = value_of("ZOOMLING_ADAPTER"); !adapter.empty()) {
    const auto parsed = ParseAdapterName(adapter);
    if (!parsed) Reject("ZOOMLING_ADAPTER", adapter, "vga, ega, cga, cga4, herc, att, pc3270 or none");
    environment.adapter = *parsed;
  }
  environment.script_path = value_of("ZOOMLING_SCRIPT");
  if (auto replay = value_of("ZOOMLING_REPLAY"); !replay.empty()) {
    if (!environment.script_path.empty()) Reject("ZOOMLING_REPLAY", replay, "no ZOOMLING_SCRIPT beside it");
    environment.script_path = replay;
    environment.script_is_replay = true;
  }
  environment.trace_path = value_of("ZOOMLING_TRACE");
  environment.wav_path = value_of("ZOOMLING_WAV");
  environment.record_path = value_of("ZOOMLING_RECORD");
  environment.video_path = value_of("ZOOMLING_VIDEO");
  if (auto height = value_of("ZOOMLING_VIDEO_HEIGHT"); !height.empty()) {
    if (height != "480" && height != "720") Reject("ZOOMLING_VIDEO_HEIGHT", height, "480 or 720");
    environment.video_height = height == "480" ? 480 : 720;
  }
  if (auto clock = value_of("ZOOMLING_CLOCK"); !clock.empty()) {
    environment.start_time_of_day_us = ParseTimeOfDay(clock);
    if (!environment.start_time_of_day_us) Reject("ZOOMLING_CLOCK", clock, "a time of day HH:MM:SS.cc");
  }
  if (auto limit = value_of("ZOOMLING_LIMIT_MS"); !limit.empty()) {
    const auto parsed = ParseWholeNumber(limit);
    if (!parsed || *parsed == 0 || *parsed > kLongestTimeLimit_ms) {
      Reject("ZOOMLING_LIMIT_MS", limit, "a whole number of milliseconds from 1 to 1000000000000");
    }
    environment.time_limit_ms = *parsed;
  }
  if (auto fullscreen = value_of("ZOOMLING_FULLSCREEN"); !fullscreen.empty()) {
    if (fullscreen != "0" && fullscreen != "1") Reject("ZOOMLING_FULLSCREEN", fullscreen, "0 or 1");
    environment.fullscreen = fullscreen == "1";
  }
  if (auto volume = value_of("ZOOMLING_VOLUME"); !volume.empty()) {
    const auto parsed = ParseWholeNumber(volume);
    if (!parsed || *parsed > kHighestVolumePercent) Reject("ZOOMLING_VOLUME", volume, "a whole number from 0 to 100");
    environment.volume_percent = static_cast<int>(*parsed);
  }
  return environment;
}

HostEnvironment ReadHostEnvironment() {
  return ReadHostEnvironment([](const char* variable) { return std::getenv(variable); });
}

}  // namespace zoomling
