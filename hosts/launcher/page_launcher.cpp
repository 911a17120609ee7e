#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "hosts/browser/browser_host.h"
#include "hosts/launcher/program_run.h"
#include "shell/platform/host.h"

namespace zoomling {

// The page has no environment to read: the VGA, the local time, the arguments the page passes.
int RunOnHost(int argc, char** argv, void (*program)(), MatchReading (*)()) {
  // This toolchain starts a program with every permission masked, so that a file the game makes
  // (zom.bat, a rebuilt file_id.diz) could not be read again; a shell's mask instead.
  constexpr mode_t kUsualMask = 022;
  umask(kUsualMask);
  PcSettings settings{.start_time_of_day_us = LocalTimeOfDay_us(),
                      .arguments = std::vector<std::string>(argv, argv + argc)};
  const std::unique_ptr<Host> host = MakeBrowserHost();
  return RunProgram(*host, std::move(settings), program);
}

}  // namespace zoomling
