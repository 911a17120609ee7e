#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/terminal_text.h"
#include "hosts/browser/browser_host.h"
#include "hosts/environment/command_line.h"
#include "hosts/environment/environment.h"
#include "hosts/launcher/match_verify.h"
#include "hosts/launcher/program_run.h"
#include "hosts/launcher/shared_recording.h"
#include "shell/platform/host.h"

namespace zoomling {
namespace {

// Where the page's build puts the game's own description file.
constexpr char kShippedDescription[] = "/shipped/file_id.diz";

}  // namespace

// The page has no environment to read: the local time, and the arguments the page passes from
// its address, the machine and the adapter as the command line's options before the game's own.
// `--verify LINK` prints the link's verified outcome as JSON (a fresh instance of its own);
// `--replay LINK` first plays a shared recording, at its clock, on its machine, with its command
// line.
int RunOnHost(int argc, char** argv, void (*program)(), MatchReading (*read_match)()) {
  // This toolchain starts a program with every permission masked, so that a file the game makes
  // (zom.bat, a rebuilt file_id.diz) could not be read again; a shell's mask instead.
  constexpr mode_t kUsualMask = 022;
  umask(kUsualMask);
  std::vector<std::string> words(argv, argv + argc);
  const std::string first = words.size() > 2 ? words[1] : "";
  if (first == "--verify") {
    PcSettings settings{.arguments = {words[0]}};
    return VerifyRecording(words[2], true, std::move(settings), program, read_match, kShippedDescription);
  }
  BrowserHostSettings host{.pc = PcSettings{.start_time_of_day_us = LocalTimeOfDay_us()}};
  if (first == "--replay") {
    host.replay = ReadSharedRecording("--replay", words[2]);
    if (!host.replay) return kBadSetupStatus;
    words.erase(words.begin() + 1, words.begin() + 3);
  }
  PcSettings& settings = host.pc;
  try {
    CommandLine line = ParseCommandLine(words);
    const HostEnvironment chosen = ReadHostEnvironment([&](std::string_view variable) -> std::optional<SettingValue> {
      const auto given = line.values.find(variable);
      if (given == line.values.end()) return std::nullopt;
      return SettingValue{given->second, std::string(variable)};
    });
    settings.machine = chosen.machine.value_or(kDefaultMachine);
    settings.adapter = chosen.adapter;
    settings.arguments = std::move(line.game_arguments);
    host.trace_path = chosen.trace_path;
  } catch (const std::runtime_error& error) {
    // The page checked the address already; what it let through and the game cannot take is left out.
    SayOnStderr("zoomling: ", error.what());
    settings.arguments = {words.empty() ? "zoomling" : words[0]};
  }
  if (host.replay) {
    if (host.replay->start_time_of_day_us) settings.start_time_of_day_us = *host.replay->start_time_of_day_us;
    if (host.replay->machine) settings.machine = *host.replay->machine;
    settings.arguments = CommandLineOf(*host.replay, std::move(settings.arguments));
  }
  PcSettings run_settings = settings;
  const std::unique_ptr<Host> browser_host = MakeBrowserHost(std::move(host));
  return RunProgram(*browser_host, std::move(run_settings), program);
}

}  // namespace zoomling
