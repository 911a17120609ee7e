#pragma once
// Scripted input for a host: a script of timed commands, one a line ("MS COMMAND [ARGUMENTS]").

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "shell/platform/machine.h"
#include "shell/platform/pc.h"

namespace zoomling {

enum class ScriptAction { kKeys, kShot, kScreen, kMachine, kQuit };

struct ScriptCommand {
  std::uint64_t time_us = 0;
  ScriptAction action = ScriptAction::kKeys;
  std::vector<Keystroke> keystrokes;  // kKeys: from `key` or `type`
  std::string path;                   // kShot, kScreen
  Machine machine = kDefaultMachine;  // kMachine: the machine from then on
  int line_number = 0;                // where the script says it
};

struct Script {
  std::vector<ScriptCommand> commands;                // in time order, ties in file order
  std::optional<std::uint64_t> start_time_of_day_us;  // from "0 clock"
  std::optional<Machine> machine;                     // from "0 machine"; later ones are commands
};

// What is wrong with a script; what() gives the line number and the line, every control byte
// escaped, ready for a terminal.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Both read at most 256 MiB, in lines of at most 64 KiB; past either they throw ScriptError.
Script ParseScript(std::string_view text);
Script ReadScriptFile(const std::string& path);  // any file but a directory: a FIFO is read to its end

}  // namespace zoomling
