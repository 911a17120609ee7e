#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "base/terminal_text.h"
#include "hosts/browser/browser_host.h"
#include "hosts/environment/command_line.h"
#include "hosts/environment/environment.h"
#include "hosts/launcher/program_run.h"
#include "shell/platform/host.h"

namespace zoomling {

// The page has no environment to read: the local time, and the arguments the page passes from
// its address, the machine and the adapter as the command line's options before the game's own.
int RunOnHost(int argc, char** argv, void (*program)(), MatchReading (*)()) {
  // This toolchain starts a program with every permission masked, so that a file the game makes
  // (zom.bat, a rebuilt file_id.diz) could not be read again; a shell's mask instead.
  constexpr mode_t kUsualMask = 022;
  umask(kUsualMask);
  PcSettings settings{.start_time_of_day_us = LocalTimeOfDay_us()};
  try {
    CommandLine line = ParseCommandLine(std::vector<std::string>(argv, argv + argc));
    const HostEnvironment chosen = ReadHostEnvironment([&](std::string_view variable) -> std::optional<SettingValue> {
      const auto given = line.values.find(variable);
      if (given == line.values.end()) return std::nullopt;
      return SettingValue{given->second, std::string(variable)};
    });
    settings.machine = chosen.machine.value_or(kDefaultMachine);
    settings.adapter = chosen.adapter;
    settings.arguments = std::move(line.game_arguments);
  } catch (const std::runtime_error& error) {
    // The page checked the address already; what it let through and the game cannot take is left out.
    SayOnStderr("zoomling: ", error.what());
    settings.arguments = {argc > 0 ? argv[0] : "zoomling"};
  }
  const std::unique_ptr<Host> host = MakeBrowserHost();
  return RunProgram(*host, std::move(settings), program);
}

}  // namespace zoomling
