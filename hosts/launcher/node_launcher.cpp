#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <optional>
#include <utility>

#include "base/terminal_text.h"
#include "hosts/launcher/program_run.h"
#include "shell/platform/host.h"

namespace zoomling {

// The WebAssembly build under Node has no window: only the headless host, and no signal to watch
// (Node ends the process on SIGINT).
int RunOnHost(int argc, char** argv, void (*program)()) {
  // This toolchain starts a program with every permission masked, so that the files it makes
  // could be opened by nobody; the process's real mask is Node's.
  umask(static_cast<mode_t>(EM_ASM_INT({ return process.umask(); })));
  int exit_status = 0;
  std::optional<LaunchSetup> setup = ReadLaunchSetup(argc, argv, exit_status);
  if (!setup) return exit_status;
  if (setup->environment.host != HostKind::kHeadless) {
    SayOnStderr("zoomer: this build has only the headless host: set ZOOMLING_HOST=headless");
    return kBadSetupStatus;
  }
  if (!setup->environment.settings_path.empty()) {
    SayOnStderr("zoomer: this build reads no settings file (ZOOMLING_SETTINGS)");
    return kBadSetupStatus;
  }
  return RunHeadless(setup->environment, std::move(setup->settings), program, nullptr);
}

}  // namespace zoomling
