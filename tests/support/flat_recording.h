#pragma once
// A recording as what it does, for comparing two: its settings and, in order, each keystroke or
// quit at its time, however the commands group them. Header-only, so that the fuzz targets, built
// without the tests' library, compare recordings as the tests do.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "hosts/script/script.h"

namespace zoomling::testing {

using RecordedEvent = std::tuple<std::uint64_t, int, bool, bool>;  // time, code, extended, quit

struct FlatRecording {
  std::optional<std::uint64_t> clock_us;
  std::optional<Machine> machine;
  std::optional<std::vector<std::string>> arguments;
  std::vector<RecordedEvent> events;
  bool operator==(const FlatRecording&) const = default;
};

inline FlatRecording Flattened(const Script& script) {
  FlatRecording flat{script.start_time_of_day_us, script.machine, script.arguments, {}};
  std::size_t next = 0;
  for (const ScriptCommand& command : script.commands) {
    if (command.action == ScriptAction::kQuit) flat.events.emplace_back(command.time_us, 0, false, true);
    for (std::uint32_t count = 0; count < command.keystroke_count; ++count, ++next) {
      flat.events.emplace_back(command.time_us, script.keystrokes[next].code, script.keystrokes[next].extended, false);
    }
  }
  return flat;
}

}  // namespace zoomling::testing
