#pragma once
// Scripted input for a host: a script of timed commands, one a line ("MS COMMAND [ARGUMENTS]").

#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "shell/platform/machine.h"
#include "shell/platform/pc.h"

namespace zoomling {

enum class ScriptAction : std::uint8_t { kKeys, kShot, kScreen, kMachine, kQuit };

// Kept small, and its keystrokes and files apart in the order the commands use them, so that a
// script of a day's play takes little more memory than its text.
struct ScriptCommand {
  std::uint64_t time_us = 0;
  std::uint32_t keystroke_count = 0;  // kKeys: the next this many of Script::keystrokes
  ScriptAction action = ScriptAction::kKeys;
};

struct ScriptFile {
  std::string path;     // where a shot or a screen dump goes
  int line_number = 0;  // where the script says it
};

struct Script {
  std::deque<ScriptCommand> commands;                 // in time order, ties in file order
  std::deque<Keystroke> keystrokes;                   // every kKeys command's, in command order
  std::vector<ScriptFile> files;                      // every kShot and kScreen command's, in order
  std::vector<Machine> machines;                      // every kMachine command's (a mid-run change), in order
  std::optional<std::uint64_t> start_time_of_day_us;  // from "0 clock"
  std::optional<Machine> machine;                     // from "0 machine"; later ones are commands
  // From "0 arguments": the game's command line after its name, in place of the real one.
  std::optional<std::vector<std::string>> arguments;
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

// A recording, or anything shared to be replayed, is data: it holds the commands a recording
// holds (clock, machine, arguments, key, type, quit) and nothing that writes a file. Throws ScriptError,
// naming the first line that holds another command. Every replay calls it.
void RequireRecordingCommands(const Script& script);

// The lines of a recording, as ZOOMLING_RECORD writes them ("MS.mmm COMMAND\n").
std::string ScriptLine(std::uint64_t time_us, std::string_view command);
std::string StartLine(std::string_view command);         // "0 COMMAND\n": a setting of the start
std::string ClockCommand(std::uint64_t time_of_day_us);  // "clock HH:MM:SS.cc"
std::string KeystrokeCommand(Keystroke keystroke);
std::string MachineCommand(Machine machine);  // "machine NAME"
std::string ArgumentsCommand(
    const std::vector<std::string>& arguments);  // "arguments WORD ..."       // "key NAME", or "type C" beyond ASCII
// A whole recording (only a recording's commands) as a script, its first line a comment.
std::string ScriptText(const Script& recording);
inline constexpr std::string_view kRecordingHeading =
    "# A Zoomling session: replay it with ZOOMLING_HOST=headless ZOOMLING_REPLAY=this-file\n";

// A test script's shots and screen dumps go only below the current folder: empty when path
// stays there, otherwise why not (an absolute path, "..", a symbolic link that leads out).
std::string WhyNotBelowCurrentFolder(const std::string& path);

}  // namespace zoomling
