#pragma once
// The SDL2 window host. Nothing of SDL shows outside its own source files.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/input/key_bindings.h"
#include "hosts/script/script.h"
#include "shell/platform/adapter.h"
#include "shell/platform/host.h"
#include "shell/platform/machine.h"

namespace zoomling {

class AudioObserver;
class SettingsFile;

struct WindowHostSettings {
  bool fullscreen = false;
  int volume_percent = 40;
  std::string record_path;  // empty: no recording
  std::string trace_path;   // empty: no trace
  std::uint64_t start_time_of_day_us = 0;
  // A recorded session to watch: its keystrokes replace the real keyboard's until it is used up.
  std::optional<Script> replay;
  Machine machine = kDefaultMachine;
  // The game's command line after its name, kept in the recordings when it has any.
  std::vector<std::string> arguments;
  AudioObserver* audio_observer = nullptr;  // the benchmarks watch the sound's lag through it
  KeyBindings key_bindings;
  PadBindings pad_bindings;
  Adapter adapter = Adapter::kVga;
  bool sound_cues = false;
  // Where the menu keeps what the player changed; nothing: it keeps nothing.
  SettingsFile* settings_file = nullptr;
};

// Thrown out of the program when the player asks the menu to start the game afresh: the launcher
// runs it again, on the adapter chosen, in the same window.
struct RestartRequested {
  Adapter adapter = Adapter::kVga;
  Machine machine = kDefaultMachine;
};

// Opens the window and the audio device; nullptr, with a line on stderr, when no window can be had.
std::unique_ptr<Host> MakeWindowHost(const WindowHostSettings& settings);

}  // namespace zoomling
