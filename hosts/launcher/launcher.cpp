#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/terminal_text.h"
#include "hosts/environment/command_line.h"
#include "hosts/environment/environment.h"
#include "hosts/environment/player_folder.h"
#include "hosts/launcher/match_verify.h"
#include "hosts/launcher/output_check.h"
#include "hosts/launcher/program_run.h"
#include "hosts/launcher/shared_recording.h"
#include "hosts/script/script.h"
#include "hosts/window/settings_file.h"
#include "hosts/window/window_host.h"
#include "shell/platform/host.h"
#include "shell/platform/pc.h"
#include "shell/platform/program_exit.h"
#include "shell/platform/time_units.h"

namespace zoomling {
namespace {

// How long a run may take to notice a signal before it is ended where it stands.
constexpr std::chrono::seconds kSignalGrace{2};

// SIGINT, SIGTERM and SIGHUP (a closed terminal), taken by a thread of their own instead of a
// handler: the run learns of them through a flag it reads (and clears) at every step of virtual
// time and ends there, unwinding as usual. A run that does not take the flag in time, stuck in a
// system call, is ended at once.
class SignalWatch {
 public:
  SignalWatch() {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    sigaddset(&signals_, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals_, &previous_mask_);
    watcher_ = std::thread([this] {
      int signal_number = 0;
      while (sigwait(&signals_, &signal_number) == 0 && !done_.load()) {
        stop_requested_.store(true);
        std::unique_lock lock(mutex_);
        if (!woken_.wait_for(lock, kSignalGrace, [this] { return done_.load() || !stop_requested_.load(); })) {
          WriteToStderr("zoomer: the run could not stop for the signal in time; it ends here, its outputs lost\n");
          _exit(kOutputLostStatus);
        }
      }
    });
  }

  ~SignalWatch() {
    {
      const std::lock_guard lock(mutex_);
      done_.store(true);
    }
    woken_.notify_all();
    pthread_kill(watcher_.native_handle(), SIGTERM);
    watcher_.join();
    // A signal that came in the meantime has done its work already; it must not kill us now.
    const timespec no_wait{};
    while (sigtimedwait(&signals_, nullptr, &no_wait) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
  }

  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  std::atomic<bool>& stop_requested() { return stop_requested_; }

 private:
  sigset_t signals_{};
  sigset_t previous_mask_{};
  std::atomic<bool> stop_requested_{false};
  std::atomic<bool> done_{false};
  std::mutex mutex_;
  std::condition_variable woken_;
  std::thread watcher_;
};

// What no handler caught (an exception thrown where none may be) still ends with the status of
// an internal error, never an abort.
[[noreturn]] void EndOnUncaughtException() {
  WriteToStderr("zoomer: internal error: an exception that nothing caught\n");
  _exit(kInternalErrorStatus);
}

int RunHeadlessUntilSignalled(const HostEnvironment& environment, PcSettings settings, void (*program)(),
                              std::optional<Script> shared) {
  SignalWatch signal_watch;
  return RunHeadless(environment, std::move(settings), program, &signal_watch.stop_requested(), std::move(shared));
}

// Installed, the game keeps the player's files in a folder of the player's own, which DOS sees as
// its current directory; from the build tree it keeps them in the current directory.
bool ChoosePlayerFolder(PcSettings& settings) {
  const std::optional<std::filesystem::path> data_folder = InstalledDataFolder();
  if (!data_folder) return true;
  try {
    const PlayerFolder folder = FindPlayerFolder([](const char* variable) { return std::getenv(variable); });
    if (!folder.notice.empty()) SayOnStderr("zoomer: ", folder.notice);
    PreparePlayerFolder(folder.path, *data_folder);
    settings.current_directory = folder.path.string();
    return true;
  } catch (const PlayerFolderError& error) {
    SayOnStderr("zoomer: ", error.what(),
                "; the game keeps your files there (set XDG_DATA_HOME to a folder you may write to)");
    return false;
  }
}

// The run's settings file: the one named, else the window's own (the headless host reads none
// unless told), with the key map it holds; its bad lines are told on stderr.
struct PlayerSettings {
  SettingsFile file;
  KeyBindings keys;
  PadBindings pad;
  bool sound_cues = false;
};

std::optional<PlayerSettings> ReadSettingsFile(const HostEnvironment& environment) {
  std::optional<std::filesystem::path> path;
  if (!environment.settings_path.empty()) {
    path = environment.settings_path;
  } else if (environment.host == HostKind::kWindow) {
    path = DefaultSettingsPath([](const char* variable) { return std::getenv(variable); });
  }
  if (!path) return std::nullopt;
  PlayerSettings settings{SettingsFile::Read(*path), {}, {}, false};
  CheckHostSettings(settings.file);
  settings.sound_cues = ReadWindowSettings(settings.file).sound_cues;
  ReadBindings(settings.file, settings.keys, settings.pad);
  for (const std::string& problem : settings.file.problems()) {
    SayOnStderr("zoomer: ", ForTerminal(problem));
  }
  return settings;
}

// SDL ends the window's run on SIGINT and SIGTERM as if the window were closed; a closed terminal
// ends it the same way, with its recording and trace whole.
void EndWindowedRunOnHangUp(int) { kill(getpid(), SIGTERM); }

int RunWindowed(const HostEnvironment& environment, PcSettings settings, PlayerSettings* player_settings,
                void (*program)(), std::optional<Script> shared) {
  signal(SIGHUP, EndWindowedRunOnHangUp);
  WindowHostSettings window{.fullscreen = environment.fullscreen,
                            .volume_percent = environment.volume_percent,
                            .record_path = environment.record_path,
                            .trace_path = environment.trace_path,
                            .machine = settings.machine};
  window.adapter = settings.adapter;
  if (player_settings != nullptr) {
    window.key_bindings = player_settings->keys;
    window.pad_bindings = player_settings->pad;
    window.sound_cues = player_settings->sound_cues;
    window.settings_file = &player_settings->file;
  }
  // Installed, the screenshots go where the player keeps pictures, not into the folder the menu
  // happened to start the game in.
  if (InstalledDataFolder()) {
    const auto pictures = FindPicturesFolder([](const char* variable) { return std::getenv(variable); });
    if (pictures) window.screenshot_folder = *pictures;
  }
  if (shared) {
    window.replay = std::move(shared);
  } else if (!environment.script_path.empty()) {
    if (!ReadScript(environment, true, window.replay.emplace())) return kBadSetupStatus;
  }
  if (!OutputsCanBeWritten({{"ZOOMLING_RECORD", environment.record_path, StaleTemporaries::kKeepAsUnfinished},
                            {"ZOOMLING_TRACE", environment.trace_path}},
                           environment.script_path, window.replay.value_or(Script{}))) {
    return kBadSetupStatus;
  }
  // A replay starts at the clock of its recording, on its machine.
  settings.start_time_of_day_us =
      window.replay && window.replay->start_time_of_day_us ? *window.replay->start_time_of_day_us : LocalTimeOfDay_us();
  window.start_time_of_day_us = settings.start_time_of_day_us;
  if (window.replay && window.replay->machine) settings.machine = window.machine = *window.replay->machine;
  if (window.replay) settings.arguments = CommandLineOf(*window.replay, std::move(settings.arguments));
  window.arguments.assign(settings.arguments.begin() + (settings.arguments.empty() ? 0 : 1), settings.arguments.end());
  std::unique_ptr<Host> host = MakeWindowHost(window);
  if (host == nullptr) return kBadSetupStatus;
  for (;;) {
    try {
      return RunProgram(*host, settings, program);
    } catch (const RestartRequested& restart) {
      settings.adapter = restart.adapter;
      settings.machine = restart.machine;
      settings.start_time_of_day_us = LocalTimeOfDay_us();
    }
  }
}

// The options of a shared recording, among the host's: --replay and --verify take a link or a
// file as --replay=X or --replay X; the others are the host's own (--option=VALUE).
struct LauncherOptions {
  std::optional<std::string> replay;  // --replay LINK-OR-FILE
  std::optional<std::string> verify;  // --verify LINK-OR-FILE
  bool json = false;                  // --json, with --verify
  std::vector<char*> rest;            // the program's name and every other argument, in order
};

std::optional<LauncherOptions> ReadLauncherOptions(int argc, char** argv) {
  LauncherOptions options;
  bool options_ended = false;
  bool game_arguments = false;
  for (int index = 0; index < argc; ++index) {
    const std::string_view argument = argv[index];
    if (index == 0 || options_ended || !argument.starts_with(kOptionPrefix)) {
      game_arguments = game_arguments || index > 0;
      options.rest.push_back(argv[index]);
      continue;
    }
    if (argument == kOptionPrefix) options_ended = true;
    const std::string_view option = argument.substr(0, argument.find('='));
    if (option == "--json" && option == argument) {
      options.json = true;
      continue;
    }
    if (option != "--replay" && option != "--verify") {
      options.rest.push_back(argv[index]);
      continue;
    }
    std::optional<std::string>& value = option == "--replay" ? options.replay : options.verify;
    if (options.replay || options.verify) {
      SayOnStderr("zoomer: ", option, ": one recording at a time, given once");
      return std::nullopt;
    }
    if (option.size() < argument.size()) {
      value = std::string(argument.substr(option.size() + 1));
    } else if (index + 1 < argc) {
      value = argv[++index];
    }
    if (!value || value->empty()) {
      SayOnStderr("zoomer: ", option, " needs a replay link or a recording's file (", option, "=LINK-OR-FILE)");
      return std::nullopt;
    }
  }
  if (options.json && !options.verify) {
    SayOnStderr("zoomer: --json goes with --verify");
    return std::nullopt;
  }
  if ((options.replay || options.verify) && game_arguments) {
    SayOnStderr("zoomer: ", options.replay ? "--replay" : "--verify",
                " takes no words of the game's: the recording holds the game's command line");
    return std::nullopt;
  }
  return options;
}

}  // namespace

int RunOnHost(int argc, char** argv, void (*program)(), MatchReading (*read_match)()) {
  std::set_terminate(EndOnUncaughtException);
  // A reader that goes away is a write that fails, reported as a lost output, not the end.
  signal(SIGPIPE, SIG_IGN);
  try {
    const std::optional<LauncherOptions> options = ReadLauncherOptions(argc, argv);
    if (!options) return kBadSetupStatus;
    std::vector<char*> rest = options->rest;
    int exit_status = 0;
    std::optional<PlayerSettings> player_settings;
    std::optional<LaunchSetup> setup =
        ReadLaunchSetup(static_cast<int>(rest.size()), rest.data(), exit_status,
                        [&](const HostEnvironment& environment) -> SettingLookup {
                          player_settings = ReadSettingsFile(environment);
                          return player_settings ? HostSettingsOf(player_settings->file) : SettingLookup();
                        });
    if (!setup) return exit_status;
    if (options->verify) {
      if (read_match == nullptr) {
        SayOnStderr("zoomer: --verify: this program plays no match to verify");
        return kBadSetupStatus;
      }
      return VerifyRecording(*options->verify, options->json, std::move(setup->settings), program, read_match);
    }
    std::optional<Script> shared;
    if (options->replay) {
      if (!setup->environment.script_path.empty()) {
        SayOnStderr("zoomer: --replay and ", setup->environment.script_variable(),
                    " name two sessions to play; give one of them");
        return kBadSetupStatus;
      }
      shared = ReadSharedRecording("--replay", *options->replay);
      if (!shared) return kBadSetupStatus;
    }
    if (!ChoosePlayerFolder(setup->settings)) return kBadSetupStatus;
    return setup->environment.host == HostKind::kHeadless
               ? RunHeadlessUntilSignalled(setup->environment, std::move(setup->settings), program, std::move(shared))
               : RunWindowed(setup->environment, std::move(setup->settings),
                             player_settings ? &*player_settings : nullptr, program, std::move(shared));
  } catch (const std::bad_alloc&) {
    WriteToStderr("zoomer: internal error: out of memory\n");
  } catch (const std::exception& error) {
    SayOnStderr("zoomer: internal error: ", ForTerminal(error.what()));
  }
  return kInternalErrorStatus;
}

}  // namespace zoomling
