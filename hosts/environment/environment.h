#pragma once
// The ZOOMLING_* variables that choose and set up the host, read and checked before anything runs.
// Each has a command-line option of its own, and a few a key in the settings file; whichever
// names a setting first (command line, environment, file) gives its value.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "shell/platform/adapter.h"
#include "shell/platform/machine.h"
#include "shell/platform/time_units.h"

namespace zoomling {

enum class HostKind { kWindow, kHeadless };

inline constexpr std::uint64_t kDefaultTimeLimit_ms = 3600000;
inline constexpr int kDefaultVolumePercent = 40;
inline constexpr int kDefaultVideoHeight = 480;

struct HostEnvironment {
  HostKind host = HostKind::kWindow;
  std::optional<Machine> machine;  // ZOOMLING_MACHINE
  Adapter adapter = Adapter::kVga;
  // Headless.
  std::string script_path;  // empty: no keystrokes at all
  // ZOOMLING_REPLAY names the script instead of ZOOMLING_SCRIPT: a recording, shared data that
  // may hold only what a recording holds. In the window every script is a replay.
  bool script_is_replay = false;
  const char* script_variable() const { return script_is_replay ? "ZOOMLING_REPLAY" : "ZOOMLING_SCRIPT"; }
  std::string trace_path;
  std::string wav_path;
  std::string video_path;                  // ZOOMLING_VIDEO
  int video_height = kDefaultVideoHeight;  // ZOOMLING_VIDEO_HEIGHT
  // ZOOMLING_VIDEO_FROM_MS and ZOOMLING_VIDEO_TO_MS: the stretch of virtual time the video shows.
  std::uint64_t video_from_ms = 0;
  std::optional<std::uint64_t> video_to_ms;
  std::optional<std::uint64_t> start_time_of_day_us;  // ZOOMLING_CLOCK
  std::uint64_t time_limit_ms = kDefaultTimeLimit_ms;
  // Window.
  bool fullscreen = false;
  int volume_percent = kDefaultVolumePercent;
  std::string record_path;
  std::string settings_path;  // ZOOMLING_SETTINGS: the settings file; empty: the host's own choice
};

// One setting as the command line, the environment and the settings file name it.
struct HostSetting {
  std::string_view variable;
  std::string_view option;         // "--machine"
  std::string_view value_name;     // "NAME" in the help; empty: a switch
  std::string_view switch_value;   // what a switch sets its variable to
  std::string_view file_key;       // its key in the settings file; empty: not kept there
  std::string_view default_value;  // as the settings file's messages name it
  std::string_view help;
};
std::span<const HostSetting> HostSettings();

// A setting's value and where it was found, as a message names it: "ZOOMLING_MACHINE",
// "--machine", "zoomling.ini line 3".
struct SettingValue {
  std::string value;
  std::string origin;
};
using SettingLookup = std::function<std::optional<SettingValue>(std::string_view variable)>;

// A variable with a value that cannot be used; what() names the variable and says what is wrong,
// every control byte of a value or path in it escaped (see ForTerminal), ready for a terminal.
class EnvironmentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the settings through lookup; an empty value counts as unset. Throws EnvironmentError,
// naming the value's origin, at the first value that cannot be used.
HostEnvironment ReadHostEnvironment(const SettingLookup& lookup);
// The variables alone, through lookup (getenv by default).
HostEnvironment ReadHostEnvironment(const std::function<const char*(const char*)>& lookup);
HostEnvironment ReadHostEnvironment();

// "HH:MM:SS.cc" as microseconds since midnight; nothing when it is not a time of day.
std::optional<std::uint64_t> ParseTimeOfDay(std::string_view text);

}  // namespace zoomling
