/*
 * Carries out a script's commands on a Pc as virtual time reaches them. PlayUntil takes them in
 * order and draws keystrokes, files and machines from the Script's separate queues, each with its
 * own cursor. Shots and screen dumps pass the folder check right before they are written; a
 * failure is told on stderr and remembered, and the run goes on.
 */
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

// A link planted after the start is not followed out of the folder either.
bool Refused(const ScriptFile& file, const char* what, const char* host_name) {
  const std::string outside = WhyNotBelowCurrentFolder(file.path);
  if (outside.empty()) return false;
  SayOnStderr(host_name, ": cannot write the ", what, " ", ForTerminal(file.path), ": ", outside);
  return true;
}

// A command inside a longer step shows the screen at its own time. False, after a line on stderr,
// when the shot could not be written.
bool TakeShot(const Pc& pc, std::uint64_t time_us, const ScriptFile& file, const char* host_name) {
  if (Refused(file, "shot", host_name)) return false;
  std::string error;
  if (WritePng(ComposeScreen(pc, time_us), file.path, error)) return true;
  SayOnStderr(host_name, ": cannot write the shot ", ForTerminal(file.path), ": ", ForTerminal(error));
  return false;
}

bool DumpScreen(const Pc& pc, const ScriptFile& file, const char* host_name) {
  if (Refused(file, "screen", host_name)) return false;
  // Graphics mode has no text to dump, so the file is written empty.
  const std::string dump = pc.video.graphics_mode ? std::string() : TextOfScreen(pc.text);
  std::string error;
  if (ReplaceFile(file.path, dump, error)) return true;
  SayOnStderr(host_name, ": cannot write the screen ", ForTerminal(file.path), ": ", ForTerminal(error));
  return false;
}

}  // namespace

// Includes commands due exactly at until_us. Progress is kept between calls, so a later call goes
// on where this one stopped.
void ScriptPlayer::PlayUntil(Pc& pc, std::uint64_t until_us) {
  const auto& commands = script_.commands;
  while (next_command_ < commands.size() && commands[next_command_].time_us <= until_us) {
    // Moved on before the command runs, so one that throws, as quit does, is not carried out
    // again.
    const ScriptCommand& command = commands[next_command_++];
    switch (command.action) {
      case ScriptAction::kKeys:
        for (std::uint32_t count = 0; count < command.keystroke_count; ++count) {
          const Keystroke keystroke = script_.keystrokes[next_keystroke_++];
          if (delivery_) {
            delivery_(pc, keystroke);
          } else {
            pc.EnterKeystroke(keystroke);
          }
        }
        break;
      case ScriptAction::kShot:
        // The file cursor moves even when the write fails, or the next shot would get this one's
        // name.
        if (!TakeShot(pc, command.time_us, script_.files[next_file_++], host_name_)) output_lost_ = true;
        break;
      case ScriptAction::kScreen:
        if (!DumpScreen(pc, script_.files[next_file_++], host_name_)) output_lost_ = true;
        break;
      case ScriptAction::kMachine:
        pc.SwitchMachine(script_.machines[next_machine_++]);
        break;
      case ScriptAction::kQuit:
        // Leaves with the command's own time, which may be earlier than until_us; the commands
        // after it stay unplayed.
        throw ProgramExit{.exit_status = 0, .at_us = command.time_us};
    }
  }
}

}  // namespace zoomling
