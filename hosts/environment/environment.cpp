/*
 * Reads the host's settings through a lookup function and checks them into one HostEnvironment.
 * Every overload ends in the one that takes a SettingLookup, so values from any source meet the
 * same checks and an error can name where the value came from. A setting that is absent or empty
 * keeps the default from the struct. The first value that does not fit throws, so a caller never
 * receives a half-checked result. The table of settings and the parser for times of day serve
 * other code as well.
 */
#include "hosts/environment/environment.h"

#include <array>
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

// The whole text must be digits: from_chars takes no blank or plus sign, nor a minus for an
// unsigned type, and the test of end refuses leftovers as in "12a". A number too large for 64 bits
// comes back as an error, not wrapped.
std::optional<std::uint64_t> ParseWholeNumber(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Bounding the length tells "5" from "05", which have the same value, so a field can insist on two
// digits.
std::optional<std::uint64_t> ParseDigits(std::string_view text, std::size_t fewest, std::size_t most) {
  if (text.size() < fewest || text.size() > most) return std::nullopt;
  return ParseWholeNumber(text);
}

// Only the wording for the error message; ParseAdapterName decides what is accepted, so the two
// have to be changed together.
constexpr char kAdapterNames[] = "vga, ega, cga, cga4, herc, att, pc3270 or none";

// The size must match the number of rows, since missing rows would be filled with empty settings.
// Two rows may share a variable, as --host and --headless do. The defaults here are only text: the
// volume that applies when none is given is kDefaultVolumePercent, so changing it means changing
// both.
constexpr std::array<HostSetting, 16> kHostSettings = {{
    {"ZOOMLING_HOST", "--host", "NAME", "", "", "window", "window (default) or headless"},
    {"ZOOMLING_HOST", "--headless", "", "headless", "", "", "the headless host (as --host=headless)"},
    {"ZOOMLING_MACHINE", "--machine", "NAME", "", "machine", "386",
     "the PC emulated, at its speed: 286, 386 (default), 486, pentium"},
    {"ZOOMLING_ADAPTER", "--adapter", "NAME", "", "adapter", "vga",
     "the display: vga (default), ega, cga, cga4, herc, att, pc3270, none"},
    {"ZOOMLING_FULLSCREEN", "--fullscreen", "", "1", "fullscreen", "0", "start the window in fullscreen"},
    {"ZOOMLING_VOLUME", "--volume", "N", "", "volume", "40", "the volume, 0 to 100 (default 40)"},
    {"ZOOMLING_RECORD", "--record", "FILE", "", "", "", "window: write the session as a script that replays it"},
    {"ZOOMLING_SCRIPT", "--script", "FILE", "", "", "", "headless: the keystrokes; window: a recording to watch"},
    {"ZOOMLING_REPLAY", "", "FILE", "", "", "", "headless: a recording to play back"},
    {"ZOOMLING_TRACE", "--trace", "FILE", "", "", "", "one line per event"},
    {"ZOOMLING_WAV", "--wav", "FILE", "", "", "", "headless: the speaker as a WAV file"},
    {"ZOOMLING_VIDEO", "--video", "FILE", "", "", "", "headless: the run as a video, .webm, .mp4 or .gif"},
    {"ZOOMLING_VIDEO_HEIGHT", "--video-height", "N", "", "", "", "the video's height: 480 (default) or 720"},
    {"ZOOMLING_CLOCK", "--clock", "HH:MM:SS.cc", "", "", "", "headless: the start time of day"},
    {"ZOOMLING_LIMIT_MS", "--limit-ms", "N", "", "", "", "headless: end when virtual time passes N ms"},
    {"ZOOMLING_SETTINGS", "--settings", "FILE", "", "", "",
     "the settings file (the window: $XDG_CONFIG_HOME/zoomling/zoomling.ini)"},
}};

// Throws in every case, which lets callers use a parsed value right after the check that would
// have rejected it. A volume of 101 from the environment reads: ZOOMLING_VOLUME="101" is not
// valid: expected a whole number from 0 to 100.
[[noreturn]] void Reject(const SettingValue& setting, std::string_view expected) {
  throw EnvironmentError(setting.origin + "=\"" + ForTerminal(setting.value) + "\" is not valid: expected " +
                         std::string(expected));
}

}  // namespace

std::span<const HostSetting> HostSettings() { return kHostSettings; }

std::optional<std::uint64_t> ParseTimeOfDay(std::string_view text) {
  const std::size_t first_colon = text.find(':');
  // The first colon and the eight characters of "MM:SS.cc" make nine, so the length is fixed once
  // the colon is found. This test comes before the two that index the text and keeps them within
  // it.
  if (first_colon == std::string_view::npos || text.size() != first_colon + 9 || text[first_colon + 3] != ':' ||
      text[first_colon + 6] != '.') {
    return std::nullopt;
  }
  // The hour alone may have a single digit. Hundredths need no upper limit below, as two digits
  // cannot exceed 99.
  const auto hours = ParseDigits(text.substr(0, first_colon), 1, 2);
  const auto minutes = ParseDigits(text.substr(first_colon + 1, 2), 2, 2);
  const auto seconds = ParseDigits(text.substr(first_colon + 4, 2), 2, 2);
  const auto hundredths = ParseDigits(text.substr(first_colon + 7, 2), 2, 2);
  if (!hours || !minutes || !seconds || !hundredths || *hours > kLatestHour || *minutes > kLatestMinuteOrSecond ||
      *seconds > kLatestMinuteOrSecond) {
    return std::nullopt;
  }
  // "9:05:07.25" is 32707 seconds and 25 hundredths, or 32707250000 microseconds.
  return *hours * kMicrosecondsPerHour + *minutes * kMicrosecondsPerMinute + *seconds * kMicrosecondsPerSecond +
         *hundredths * kMicrosecondsPerHundredth;
}

// The order of the reads matters in two places: the script comes before the replay and the start
// of the video before its end, because the later of each pair is checked against the earlier.
HostEnvironment ReadHostEnvironment(const SettingLookup& lookup) {
  HostEnvironment environment;
  // The value of a setting, if one is given (an empty value counts as none).
  auto value_of = [&](std::string_view variable) -> std::optional<SettingValue> {
    std::optional<SettingValue> value = lookup(variable);
    if (value && value->value.empty()) value.reset();
    return value;
  };
  // For settings taken as they are: an unset path becomes an empty string, and whether the file
  // can be opened is not tested here.
  auto path_of = [&](std::string_view variable) {
    const std::optional<SettingValue> value = value_of(variable);
    return value ? value->value : std::string();
  };

  if (auto host = value_of("ZOOMLING_HOST")) {
    if (host->value == "window") {
      environment.host = HostKind::kWindow;
    } else if (host->value == "headless") {
      environment.host = HostKind::kHeadless;
    } else {
      Reject(*host, "window or headless");
    }
  }
  if (auto machine = value_of("ZOOMLING_MACHINE")) {
    // Stored before it is checked, which does no harm because Reject throws and the environment is
    // never returned.
    environment.machine = ParseMachineName(machine->value);
    if (!environment.machine) Reject(*machine, kMachineNames);
  }
  if (auto adapter = value_of("ZOOMLING_ADAPTER")) {
    const auto parsed = ParseAdapterName(adapter->value);
    if (!parsed) Reject(*adapter, kAdapterNames);
    environment.adapter = *parsed;
  }
  environment.script_path = path_of("ZOOMLING_SCRIPT");
  if (auto replay = value_of("ZOOMLING_REPLAY")) {
    // Both variables fill script_path, so giving both is refused rather than letting one silently
    // win. An empty ZOOMLING_SCRIPT counts as unset and does not clash.
    if (!environment.script_path.empty()) Reject(*replay, "no ZOOMLING_SCRIPT beside it");
    environment.script_path = replay->value;
    environment.script_is_replay = true;
  }
  environment.trace_path = path_of("ZOOMLING_TRACE");
  environment.wav_path = path_of("ZOOMLING_WAV");
  environment.record_path = path_of("ZOOMLING_RECORD");
  environment.video_path = path_of("ZOOMLING_VIDEO");
  environment.settings_path = path_of("ZOOMLING_SETTINGS");
  if (auto height = value_of("ZOOMLING_VIDEO_HEIGHT")) {
    if (height->value != "480" && height->value != "720") Reject(*height, "480 or 720");
    environment.video_height = height->value == "480" ? 480 : 720;
  }
  if (auto from = value_of("ZOOMLING_VIDEO_FROM_MS")) {
    const auto parsed = ParseWholeNumber(from->value);
    if (!parsed) Reject(*from, "a whole number of milliseconds");
    environment.video_from_ms = *parsed;
  }
  if (auto to = value_of("ZOOMLING_VIDEO_TO_MS")) {
    environment.video_to_ms = ParseWholeNumber(to->value);
    // The end must lie strictly after the start: from 500 to 500 is refused. Without a start,
    // video_from_ms is 0 and the smallest end is 1.
    if (!environment.video_to_ms || *environment.video_to_ms <= environment.video_from_ms) {
      Reject(*to, "a whole number of milliseconds after ZOOMLING_VIDEO_FROM_MS");
    }
  }
  if (auto clock = value_of("ZOOMLING_CLOCK")) {
    environment.start_time_of_day_us = ParseTimeOfDay(clock->value);
    if (!environment.start_time_of_day_us) Reject(*clock, "a time of day HH:MM:SS.cc");
  }
  if (auto limit = value_of("ZOOMLING_LIMIT_MS")) {
    const auto parsed = ParseWholeNumber(limit->value);
    // Zero is refused instead of meaning no limit; leaving the variable unset gives the default of
    // 3600000 ms, one hour.
    if (!parsed || *parsed == 0 || *parsed > kLongestTimeLimit_ms) {
      Reject(*limit, "a whole number of milliseconds from 1 to 1000000000000");
    }
    environment.time_limit_ms = *parsed;
  }
  if (auto fullscreen = value_of("ZOOMLING_FULLSCREEN")) {
    if (fullscreen->value != "0" && fullscreen->value != "1") Reject(*fullscreen, "0 or 1");
    environment.fullscreen = fullscreen->value == "1";
  }
  if (auto volume = value_of("ZOOMLING_VOLUME")) {
    const auto parsed = ParseWholeNumber(volume->value);
    // The range is tested on the 64-bit value, before the cast, so a huge number cannot shrink
    // into a valid volume.
    if (!parsed || *parsed > kHighestVolumePercent) Reject(*volume, "a whole number from 0 to 100");
    environment.volume_percent = static_cast<int>(*parsed);
  }
  return environment;
}

HostEnvironment ReadHostEnvironment(const std::function<const char*(const char*)>& lookup) {
  // Wraps a lookup of C strings as a SettingLookup. The lambda fits only that overload, so the
  // call does not come back here.
  return ReadHostEnvironment([&](std::string_view variable) -> std::optional<SettingValue> {
    // A string_view need not end in a null character, so the name is copied before it is passed as
    // a C string. The same copy then serves as the origin in messages.
    const std::string name(variable);
    const char* value = lookup(name.c_str());
    if (value == nullptr) return std::nullopt;
    // The text is copied into a std::string here, so the result does not depend on how long the
    // pointer from getenv stays valid.
    return SettingValue{value, name};
  });
}

HostEnvironment ReadHostEnvironment() {
  return ReadHostEnvironment(
      std::function<const char*(const char*)>([](const char* variable) { return std::getenv(variable); }));
}

}  // namespace zoomling
