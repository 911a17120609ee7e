#pragma once
// What every launcher does the same way: runs the program on a machine bound to a host, reads
// the headless host's setup, and takes the start clock from the local time.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hosts/environment/environment.h"
#include "hosts/environment/local_time.h"
#include "hosts/launcher/output_check.h"
#include "hosts/script/script.h"
#include "shell/platform/exit_status.h"
#include "shell/platform/host.h"
#include "shell/platform/pc.h"

namespace zoomling {

struct LaunchSetup {
  HostEnvironment environment;
  PcSettings settings;
};

// The host's settings from the command line and the variables, and the machine they ask for.
// Nothing, with the status to end with set, when the run ends here: after --help or --version
// (status 0, printed on stdout), or after a line on stderr when an option or a variable is bad.
// The settings file's values come after both: file_layer, given the settings without them,
// returns their lookup (nothing: no file).
using FileLayer = std::function<SettingLookup(const HostEnvironment&)>;
std::optional<LaunchSetup> ReadLaunchSetup(int argc, char** argv, int& exit_status, const FileLayer& file_layer = {});

// Returns the run's exit status, as the host finishes it.
int RunProgram(Host& host, PcSettings settings, void (*program)());

// The headless host as the environment sets it up; stop_requested (nothing: never) ends the run
// at the next step of virtual time. A shared recording (`--replay`) is its replay, in place of a
// script of the environment's.
int RunHeadless(const HostEnvironment& environment, PcSettings settings, void (*program)(),
                std::atomic<bool>* stop_requested, std::optional<Script> shared = std::nullopt);

// The program's command line as a recording started it: its own name, then the recording's
// arguments when it holds them, else those it was given.
std::vector<std::string> CommandLineOf(const Script& recording, std::vector<std::string> given);

// False, after a line on stderr, when the script cannot be read or is not valid, or when a replay
// holds more than a recording may (see RequireRecordingCommands).
bool ReadScript(const HostEnvironment& environment, bool replay, Script& script);

// False, after a line on stderr, when an output path cannot take its output.
bool OutputsCanBeWritten(const std::vector<NamedOutput>& outputs, const std::string& script_path, const Script& script);

}  // namespace zoomling
