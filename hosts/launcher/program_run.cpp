/*
 * Turns the command line, the variables and a settings file into settings, runs the program on a
 * Pc, and makes one exit status of how it ended. RunHeadless reads the script, checks the outputs,
 * lets the script override the settings, and hands over to RunProgram. Trouble found before the
 * program starts is told on stderr and ends in kBadSetupStatus.
 */
#include "hosts/launcher/program_run.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/terminal_text.h"
#include "hosts/environment/command_line.h"
#include "hosts/headless/headless_host.h"
#include "hosts/launcher/output_check.h"
#include "hosts/script/script.h"
#include "shell/platform/program_exit.h"
#include "shell/platform/time_units.h"

namespace zoomling {

std::optional<LaunchSetup> ReadLaunchSetup(int argc, char** argv, int& exit_status, const FileLayer& file_layer) {
  // Set first, so that an early return needs to change it only for help and version. It still
  // holds this value when a setup is returned, so it counts only when nothing is.
  exit_status = kBadSetupStatus;
  CommandLine line;
  try {
    line = ParseCommandLine(std::vector<std::string>(argv, argv + argc));
  } catch (const CommandLineError& error) {
    SayOnStderr("zoomer: ", ForTerminal(error.what()), "\n\n", CommandLineHelp());
    return std::nullopt;
  }
  if (line.help || line.version) {
    std::cout << (line.help ? CommandLineHelp() : VersionText()) << std::flush;
    // The flush above comes first, so that output that could not be written shows in the stream's
    // state and does not end with status 0.
    exit_status = std::cout ? 0 : kBadSetupStatus;
    return std::nullopt;
  }
  // An option wins over the variable it stands for. The value goes with the name it was given
  // under, the option's or the variable's, so that an error can name what the player typed.
  const SettingLookup given = [&](std::string_view variable) -> std::optional<SettingValue> {
    if (const auto option = line.values.find(variable); option != line.values.end()) {
      for (const HostSetting& setting : HostSettings()) {
        if (setting.variable == variable) return SettingValue{option->second, std::string(setting.option)};
      }
    }
    const std::string name(variable);
    if (const char* value = std::getenv(name.c_str())) return SettingValue{value, name};
    return std::nullopt;
  };
  LaunchSetup setup;
  try {
    setup.environment = ReadHostEnvironment(given);
  } catch (const EnvironmentError& error) {
    SayOnStderr("zoomer: ", error.what());
    if (std::string_view(error.what()).starts_with(kOptionPrefix)) SayOnStderr("\n", CommandLineHelp());
    return std::nullopt;
  }
  // The file's values were checked as it was read: they are taken as they are.
  if (const SettingLookup from_file = file_layer ? file_layer(setup.environment) : SettingLookup()) {
    // Everything is looked up again, now with the file behind the option and the variable. An
    // empty value counts as not given here, so a variable set to nothing lets the file's value
    // through.
    setup.environment = ReadHostEnvironment([&](std::string_view variable) {
      std::optional<SettingValue> value = given(variable);
      return value && !value->value.empty() ? value : from_file(variable);
    });
  }
  setup.settings = PcSettings{.machine = setup.environment.machine.value_or(kDefaultMachine),
                              .adapter = setup.environment.adapter,
                              .arguments = std::move(line.game_arguments)};
  return setup;
}

// A recording without arguments differs from one with an empty list. Given {zoomer, A}, a
// recording of {B, C} makes {zoomer, B, C}, an empty list makes {zoomer}, and no list leaves
// {zoomer, A}.
std::vector<std::string> CommandLineOf(const Script& recording, std::vector<std::string> given) {
  if (!recording.arguments) return given;
  std::vector<std::string> command_line{given.empty() ? std::string("zoomer") : given.front()};
  command_line.insert(command_line.end(), recording.arguments->begin(), recording.arguments->end());
  return command_line;
}

bool ReadScript(const HostEnvironment& environment, bool replay, Script& script) {
  try {
    // The script is stored before its commands are checked, so after a false return it may hold a
    // script that was refused.
    script = ReadScriptFile(environment.script_path);
    if (replay) RequireRecordingCommands(script);
    return true;
  } catch (const ScriptError& error) {
    SayOnStderr("zoomer: ", environment.script_variable(), "=", ForTerminal(environment.script_path), ": ",
                error.what());
    return false;
  }
}

bool OutputsCanBeWritten(const std::vector<NamedOutput>& outputs, const std::string& script_path,
                         const Script& script) {
  try {
    CheckOutputs(outputs, script_path, script);
    return true;
  } catch (const EnvironmentError& error) {
    SayOnStderr("zoomer: ", error.what());
    return false;
  }
}

int RunProgram(Host& host, PcSettings settings, void (*program)()) {
  // The Pc lives until this function returns, because its file troubles and the host's Finish are
  // needed after the program has ended.
  Pc pc(host, std::move(settings));
  const PcBinding binding(pc);
  int exit_status = 0;
  try {
    program();
  } catch (const ProgramExit& exit) {
    // ProgramExit is a regular end with a status of its own; a program that simply returns ends
    // with 0.
    exit_status = exit.exit_status;
    if (exit.at_us) pc.EndAt(*exit.at_us);
  } catch (const std::bad_alloc&) {
    // This handler must stay before the one for std::exception, which would take bad_alloc too.
    // The text is fixed, so no message has to be put together while memory is short.
    WriteToStderr("zoomer: internal error: out of memory\n");
    exit_status = kInternalErrorStatus;
  } catch (const std::exception& error) {
    SayOnStderr("zoomer: internal error: ", ForTerminal(error.what()));
    exit_status = kInternalErrorStatus;
  }
  bool output_lost = false;
  for (const FileTrouble& trouble : pc.file_troubles) {
    SayOnStderr("zoomer: cannot ", trouble.output_lost ? "write " : "read ", ForTerminal(trouble.path), ": ",
                ForTerminal(trouble.reason));
    // A file that could not be read is only told; one lost output is enough to change the run's
    // status below.
    output_lost = output_lost || trouble.output_lost;
  }
  // The host finishes the run after an internal error as well.
  const int status = host.Finish(pc, exit_status);
  // A lost output replaces whatever status the host gave, even that of an internal error. When the
  // host already reports a lost output, the closing line is left out.
  if (!output_lost || status == kOutputLostStatus) return status;
  SayOnStderr("zoomer: an output was lost; the run ends with status ", kOutputLostStatus);
  return kOutputLostStatus;
}

int RunHeadless(const HostEnvironment& environment, PcSettings settings, void (*program)(),
                std::atomic<bool>* stop_requested, std::optional<Script> shared) {
  HeadlessSettings headless;
  headless.trace_path = environment.trace_path;
  headless.wav_path = environment.wav_path;
  headless.video_path = environment.video_path;
  headless.video_height = environment.video_height;
  headless.video_from_us = environment.video_from_ms * kMicrosecondsPerMillisecond;
  if (environment.video_to_ms) headless.video_to_us = *environment.video_to_ms * kMicrosecondsPerMillisecond;
  headless.time_limit_ms = environment.time_limit_ms;
  // A shared recording comes first: the environment's script is then not read at all.
  if (shared) {
    headless.script = std::move(*shared);
  } else if (!environment.script_path.empty() &&
             !ReadScript(environment, environment.script_is_replay, headless.script)) {
    return kBadSetupStatus;
  }
  // This has to follow the reading of the script, whose own files are checked along with these
  // three.
  if (!OutputsCanBeWritten({{"ZOOMLING_TRACE", environment.trace_path},
                            {"ZOOMLING_WAV", environment.wav_path},
                            {"ZOOMLING_VIDEO", environment.video_path}},
                           environment.script_path, headless.script)) {
    return kBadSetupStatus;
  }
  // The script's own clock and machine win over the variables'.
  settings.start_time_of_day_us = headless.script.start_time_of_day_us.value_or(
      environment.start_time_of_day_us.value_or(kDefaultStartTimeOfDay_us));
  settings.machine = headless.script.machine.value_or(settings.machine);
  // What the settings need from the script is taken before `headless` is moved into the host
  // below.
  settings.arguments = CommandLineOf(headless.script, std::move(settings.arguments));
  headless.stop_requested = stop_requested;
  std::unique_ptr<HeadlessHost> host;
  // Only the making of the host is inside the try. The pointer is declared outside it, so that the
  // host lives on through RunProgram.
  try {
    host = std::make_unique<HeadlessHost>(std::move(headless));
  } catch (const EnvironmentError& error) {
    SayOnStderr("zoomer: ", error.what());
    return kBadSetupStatus;
  }
  return RunProgram(*host, std::move(settings), program);
}

}  // namespace zoomling
