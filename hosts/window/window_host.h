#pragma once
// The SDL2 window host. Nothing of SDL shows outside its own source files.

#include <cstdint>
#include <memory>
#include <string>

#include "shell/platform/host.h"

namespace zoomling {

struct WindowHostSettings {
  bool fullscreen = false;
  int volume_percent = 40;
  std::string record_path;  // empty: no recording
  std::uint64_t start_time_of_day_us = 0;
};

// Opens the window and the audio device; nullptr, with a line on stderr, when no window can be had.
std::unique_ptr<Host> MakeWindowHost(const WindowHostSettings& settings);

}  // namespace zoomling
