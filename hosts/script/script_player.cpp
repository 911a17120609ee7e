#include "hosts/script/script_player.h"

#include "base/png/png_file.h"
#include "base/replacing_file.h"
#include "base/terminal_text.h"
#include "shell/platform/cp437.h"
#include "shell/platform/pc.h"
#include "shell/platform/program_exit.h"
#include "shell/platform/screen_image.h"

namespace zoomling {
namespace {

// A command inside a longer step shows the screen at its own time. False, after a line on stderr,
// when the shot could not be written.
bool TakeShot(const Pc& pc, const ScriptCommand& command, const char* host_name) {
  std::string error;
  if (WritePng(ComposeScreen(pc, command.time_us), command.path, error)) return true;
  SayOnStderr(host_name, ": cannot write the shot ", ForTerminal(command.path), ": ", error);
  return false;
}

bool DumpScreen(const Pc& pc, const ScriptCommand& command, const char* host_name) {
  std::string dump;
  if (!pc.video.graphics_mode) {
    for (int row = 0; row < kTextRows; ++row) {
      std::string bytes(kTextColumns, ' ');
      for (int column = 0; column < kTextColumns; ++column) {
        bytes[static_cast<std::size_t>(column)] =
            static_cast<char>(pc.text.cells[static_cast<std::size_t>(row * kTextColumns + column)].character);
      }
      dump += Cp437ToUtf8(bytes);
      dump += '\n';
    }
  }
  std::string error;
  if (ReplaceFile(command.path, dump, error)) return true;
  SayOnStderr(host_name, ": cannot write the screen ", ForTerminal(command.path), ": ", error);
  return false;
}

}  // namespace

void ScriptPlayer::PlayUntil(Pc& pc, std::uint64_t until_us) {
  const auto& commands = script_.commands;
  while (next_command_ < commands.size() && commands[next_command_].time_us <= until_us) {
    const ScriptCommand& command = commands[next_command_++];
    switch (command.action) {
      case ScriptAction::kKeys:
        for (Keystroke keystroke : command.keystrokes) {
          if (delivery_) {
            delivery_(pc, keystroke);
          } else {
            pc.EnterKeystroke(keystroke);
          }
        }
        break;
      case ScriptAction::kShot:
        if (!TakeShot(pc, command, host_name_)) output_lost_ = true;
        break;
      case ScriptAction::kScreen:
        if (!DumpScreen(pc, command, host_name_)) output_lost_ = true;
        break;
      case ScriptAction::kMachine:
        pc.SwitchMachine(command.machine);
        break;
      case ScriptAction::kQuit:
        throw ProgramExit{0};
    }
  }
}

}  // namespace zoomling
