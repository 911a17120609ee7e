#pragma once
// A session of the core as a recording: the machine it runs on, its start clock, the game's
// command line, every keystroke offered to the machine at the virtual time it was, up to a
// displayed frame, and what the pads hold then. The game is exact, so the recording is the whole state: running it
// again gives the same frames and sound. It travels as the frontend's save state, in a buffer of a fixed size.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hosts/input/pad_map.h"
#include "shell/platform/adapter.h"
#include "shell/platform/machine.h"
#include "shell/platform/pc.h"

namespace zoomling {

// The size of every save state: an hour of keystrokes held down at thirty a second takes under
// half of it.
inline constexpr std::size_t kSessionStateSize = 1024 * 1024;

struct RecordedKeystroke {
  std::uint64_t time_us = 0;
  Keystroke keystroke;
  friend bool operator==(const RecordedKeystroke&, const RecordedKeystroke&) = default;
};

struct SessionStart {
  Machine machine = kDefaultMachine;
  Adapter adapter = Adapter::kVga;
  std::uint64_t start_time_of_day_us = kDefaultStartTimeOfDay_us;
  std::vector<std::string> arguments;  // after the program's name
  friend bool operator==(const SessionStart&, const SessionStart&) = default;
};

struct SessionRecording {
  SessionStart start;
  std::vector<RecordedKeystroke> keystrokes;  // in time order
  std::uint64_t frames = 0;                   // the displayed frames it has run to
  // The pads as the core last read them: a held direction's repeats are keystrokes to come.
  std::vector<PadMemory> pads;
  friend bool operator==(const SessionRecording&, const SessionRecording&) = default;
};

// Writes the recording into state, zero-filled to its end; false when it does not fit.
bool EncodeSessionState(const SessionRecording& recording, std::span<std::uint8_t> state);
// Nothing when the bytes are no state of this core's, or a damaged one.
std::optional<SessionRecording> DecodeSessionState(std::span<const std::uint8_t> state);

}  // namespace zoomling
