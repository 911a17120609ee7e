#pragma once
// A recording as what it does, to compare two: its settings and, in order, each keystroke,
// machine change or quit at its time (how a script groups them into commands aside).

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "hosts/script/script.h"

namespace zoomling::testing {

enum class RecordedWhat { kKey, kMachine, kQuit };
using RecordedEvent = std::tuple<std::uint64_t, RecordedWhat, int, bool>;  // time, what, code or machine, extended

struct FlatRecording {
  std::optional<std::uint64_t> clock_us;
  std::optional<Machine> machine;
  std::optional<std::vector<std::string>> arguments;
  std::vector<RecordedEvent> events;
  bool operator==(const FlatRecording&) const = default;
};

inline FlatRecording Flatten(const Script& script) {
  FlatRecording flat{script.start_time_of_day_us, script.machine, script.arguments, {}};
  std::size_t next_keystroke = 0;
  std::size_t next_machine = 0;
  for (const ScriptCommand& command : script.commands) {
    if (command.action == ScriptAction::kQuit) flat.events.emplace_back(command.time_us, RecordedWhat::kQuit, 0, false);
    if (command.action == ScriptAction::kMachine) {
      flat.events.emplace_back(command.time_us, RecordedWhat::kMachine,
                               static_cast<int>(script.machines.at(next_machine++)), false);
    }
    for (std::uint32_t count = 0; count < command.keystroke_count; ++count, ++next_keystroke) {
      const Keystroke keystroke = script.keystrokes.at(next_keystroke);
      flat.events.emplace_back(command.time_us, RecordedWhat::kKey, keystroke.code, keystroke.extended);
    }
  }
  return flat;
}

}  // namespace zoomling::testing
