#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <optional>
#include <utility>

#include "base/replacing_file.h"
#include "base/terminal_text.h"
#include "hosts/launcher/program_run.h"
#include "shell/platform/host.h"

namespace zoomling {
namespace {

// This toolchain reports the same made-up process number for every run: a temporary file is
// named after Node's, and one of a process that Node finds gone is stale.
EM_JS(int, NodeProcessAlive, (int process_id), {
  try {
    process.kill(process_id, 0);
    return 1;
  } catch (error) {
    return error.code == 'ESRCH' ? 0 : 1;
  }
});

bool NodeProcessRunning(pid_t process) { return NodeProcessAlive(process) != 0; }

}  // namespace

// The WebAssembly build under Node has no window: only the headless host, and no signal to watch
// (Node ends the process on SIGINT, SIGTERM and SIGHUP; what it leaves, the next start removes).
int RunOnHost(int argc, char** argv, void (*program)(), MatchReading (*)()) {
  // This toolchain starts a program with every permission masked, so that the files it makes
  // could be opened by nobody; the process's real mask is Node's.
  umask(static_cast<mode_t>(EM_ASM_INT({ return process.umask(); })));
  SetWriterProcess(static_cast<pid_t>(EM_ASM_INT({ return process.pid; })), NodeProcessRunning);
  int exit_status = 0;
  std::optional<LaunchSetup> setup = ReadLaunchSetup(argc, argv, exit_status);
  if (!setup) return exit_status;
  if (setup->environment.host != HostKind::kHeadless) {
    SayOnStderr("zoomer: this build has only the headless host: set ZOOMLING_HOST=headless");
    return kBadSetupStatus;
  }
  if (!setup->environment.video_path.empty()) {
    SayOnStderr("zoomer: ZOOMLING_VIDEO=", ForTerminal(setup->environment.video_path),
                ": this build makes no video (FFmpeg's libraries are the native program's); the native zoomer does");
    return kBadSetupStatus;
  }
  if (!setup->environment.settings_path.empty()) {
    SayOnStderr("zoomer: this build reads no settings file (ZOOMLING_SETTINGS)");
    return kBadSetupStatus;
  }
  return RunHeadless(setup->environment, std::move(setup->settings), program, nullptr);
}

}  // namespace zoomling
