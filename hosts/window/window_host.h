#pragma once
// The SDL2 window host. Nothing of SDL shows outside its own source files.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "hosts/script/script.h"
#include "shell/platform/host.h"
#include "shell/platform/machine.h"

namespace zoomling {

class AudioObserver;

struct WindowHostSettings {
  bool fullscreen = false;
  int volume_percent = 40;
  std::string record_path;  // empty: no recording
  std::string trace_path;   // empty: no trace
  std::uint64_t start_time_of_day_us = 0;
  // A recorded session to watch: its keystrokes replace the real keyboard's until it is used up.
  std::optional<Script> replay;
  Machine machine = kDefaultMachine;
  std::filesystem::path screenshot_folder = ".";  // where F12 writes, made when missing
  AudioObserver* audio_observer = nullptr;        // the benchmarks watch the sound's lag through it
};

// Opens the window and the audio device; nullptr, with a line on stderr, when no window can be had.
std::unique_ptr<Host> MakeWindowHost(const WindowHostSettings& settings);

}  // namespace zoomling
