#include "hosts/headless/headless_host.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "hosts/common/terminal_text.h"
#include "shell/platform/cp437.h"
#include "shell/platform/pc.h"
#include "shell/platform/program_exit.h"
#include "shell/platform/replacing_file.h"
#include "shell/platform/screen_image.h"
#include "shell/platform/time_units.h"

namespace zoomling {
namespace {
constexpr int kTimeLimitStatus = 4;
constexpr int kScriptExhaustedStatus = 3;
// Sound is rendered and written a second at a time, however long a tone lasts.
constexpr std::uint64_t kSoundStretch_us = kMicrosecondsPerSecond;
// The WAV is written at a fixed level: the speaker at full volume.
constexpr double kRecordingVolume = 1.0;

// "1234.500": milliseconds with three decimals, into a buffer of the caller's.
int FormatMilliseconds(char* buffer, std::size_t size, std::uint64_t time_us) {
  return std::snprintf(buffer, size, "%llu.%03llu",
                       static_cast<unsigned long long>(time_us / kMicrosecondsPerMillisecond),
                       static_cast<unsigned long long>(time_us % kMicrosecondsPerMillisecond));
}

std::string Milliseconds(std::uint64_t time_us) {
  char buffer[32];
  FormatMilliseconds(buffer, sizeof buffer, time_us);
  return buffer;
}

// Keeps a scripted picture at its own time when the command falls inside a longer step.
class TimeShift {
 public:
  TimeShift(Pc& pc, std::uint64_t time_us) : pc_(pc), saved_us_(pc.now_us) { pc.now_us = time_us; }
  ~TimeShift() { pc_.now_us = saved_us_; }
  TimeShift(const TimeShift&) = delete;
  TimeShift& operator=(const TimeShift&) = delete;

 private:
  Pc& pc_;
  std::uint64_t saved_us_;
};

}  // namespace

HeadlessHost::HeadlessHost(HeadlessSettings settings) : settings_(std::move(settings)), renderer_(kRecordingVolume) {
  stop_requested_ = settings_.stop_requested != nullptr ? settings_.stop_requested : &never_stopped_;
  limit_us_ = settings_.time_limit_ms * kMicrosecondsPerMillisecond;
  if (!settings_.trace_path.empty()) {
    if (!trace_.Create(settings_.trace_path)) {
      throw EnvironmentError("ZOOMLING_TRACE=" + settings_.trace_path + ": cannot create it: " + std::strerror(errno));
    }
  }
  if (!settings_.wav_path.empty()) {
    if (!wav_.Create(settings_.wav_path, kSampleRate_hz)) {
      throw EnvironmentError("ZOOMLING_WAV=" + settings_.wav_path + ": cannot create it: " + std::strerror(errno));
    }
    recording_sound_ = true;
    samples_.reserve(static_cast<std::size_t>(kSampleRate_hz));
  }
  UpdateNextEvent();
}

void HeadlessHost::UpdateNextEvent() {
  const std::uint64_t past_limit_us = limit_us_ + 1;
  next_event_us_ = next_command_ < settings_.script.commands.size()
                       ? std::min(settings_.script.commands[next_command_].time_us, past_limit_us)
                       : past_limit_us;
}

void HeadlessHost::AdvanceTo(Pc& pc) {
  // Called at every step of virtual time: nothing but two loads unless something is due.
  if (pc.now_us < next_event_us_ && !stop_requested_->load(std::memory_order_relaxed)) return;
  if (stop_requested_->load(std::memory_order_relaxed)) throw ProgramExit{0};
  RunDueCommands(pc, std::min(pc.now_us, limit_us_));
  if (pc.now_us > limit_us_) {
    std::cerr << "headless: virtual time passed the limit of " << settings_.time_limit_ms
              << " ms (ZOOMLING_LIMIT_MS)\n";
    throw ProgramExit{kTimeLimitStatus};
  }
}

void HeadlessHost::RunDueCommands(Pc& pc, std::uint64_t until_us) {
  const auto& commands = settings_.script.commands;
  while (next_command_ < commands.size() && commands[next_command_].time_us <= until_us) {
    const ScriptCommand& command = commands[next_command_++];
    UpdateNextEvent();
    switch (command.action) {
      case ScriptAction::kKeys:
        for (Keystroke keystroke : command.keystrokes) pc.EnterKeystroke(keystroke);
        break;
      case ScriptAction::kShot:
        TakeShot(pc, command);
        break;
      case ScriptAction::kScreen:
        DumpScreen(pc, command);
        break;
      case ScriptAction::kQuit:
        throw ProgramExit{0};
    }
  }
}

void HeadlessHost::TakeShot(Pc& pc, const ScriptCommand& command) {
  const TimeShift shift(pc, command.time_us);
  if (!WritePng(ComposeScreen(pc), command.path)) {
    std::cerr << "headless: cannot write the shot " << ForTerminal(command.path) << "\n";
  }
}

void HeadlessHost::DumpScreen(const Pc& pc, const ScriptCommand& command) {
  std::string dump;
  if (!pc.video.graphics_mode) {
    for (int row = 0; row < kTextRows; ++row) {
      std::string bytes(kTextColumns, ' ');
      for (int column = 0; column < kTextColumns; ++column) {
        bytes[static_cast<std::size_t>(column)] =
            static_cast<char>(pc.text.cells[static_cast<std::size_t>(row * kTextColumns + column)].character);
      }
      dump += Cp437ToUtf8(bytes);
      dump += '\n';
    }
  }
  if (!ReplaceFile(command.path, dump)) {
    std::cerr << "headless: cannot write the screen " << ForTerminal(command.path) << "\n";
  }
}

bool HeadlessHost::KeystrokesMayArrive(const Pc&) {
  // While any command is still to come the wait goes on: its keystrokes, pictures or quit are part
  // of the run the script asks for.
  script_exhausted_ = next_command_ >= settings_.script.commands.size();
  return !script_exhausted_;
}

void HeadlessHost::Trace(std::uint64_t time_us, const char* event) {
  std::FILE* trace = trace_.stream();
  if (trace == nullptr) return;
  char time[32];
  FormatMilliseconds(time, sizeof time, time_us);
  std::fputs(time, trace);
  std::fputc(' ', trace);
  std::fputs(event, trace);
  std::fputc('\n', trace);
}

void HeadlessHost::RenderSoundUntil(std::uint64_t time_us) {
  if (!recording_sound_) return;
  std::uint64_t rendered_us = renderer_.rendered_samples() * kMicrosecondsPerSecond / kSampleRate_hz;
  while (rendered_us < time_us) {
    rendered_us = std::min(time_us, rendered_us + kSoundStretch_us);
    samples_.clear();
    renderer_.RenderUntil(rendered_us, samples_);
    wav_.Append(samples_);
  }
}

void HeadlessHost::SpeakerChanged(const Pc& pc) {
  char event[32];
  if (pc.speaker_hz == 0) {
    std::snprintf(event, sizeof event, "silence");
  } else {
    std::snprintf(event, sizeof event, "tone %u", static_cast<unsigned>(pc.speaker_hz));
  }
  Trace(pc.now_us, event);
  RenderSoundUntil(pc.now_us);
  if (recording_sound_) renderer_.Change(pc.now_us, pc.speaker_hz);
}

void HeadlessHost::ModeEntered(const Pc& pc) {
  char event[64];
  if (pc.video.graphics_mode) {
    std::snprintf(event, sizeof event, "graphics %dx%d %d", pc.video.mode.width, pc.video.mode.height,
                  pc.video.mode.max_color + 1);
  } else {
    std::snprintf(event, sizeof event, "text");
  }
  Trace(pc.now_us, event);
}

void HeadlessHost::KeyRead(const Pc& pc, std::uint8_t code) {
  char event[16];
  std::snprintf(event, sizeof event, "key %u", static_cast<unsigned>(code));
  Trace(pc.now_us, event);
}

void HeadlessHost::Finish(const Pc& pc, int exit_status) {
  if (finished_) return;
  finished_ = true;
  if (exit_status == kScriptExhaustedStatus && script_exhausted_) {
    std::cerr << "headless: script exhausted while waiting for a key at " << Milliseconds(pc.now_us) << " ms\n";
  }
  char event[32];
  std::snprintf(event, sizeof event, "exit %d", exit_status);
  Trace(pc.now_us, event);
  if (trace_.stream() != nullptr && !trace_.Commit()) {
    std::cerr << "headless: cannot write the trace " << ForTerminal(settings_.trace_path) << "\n";
  }
  if (recording_sound_) {
    RenderSoundUntil(pc.now_us);
    if (wav_.full()) std::cerr << "headless: the sound was longer than a WAV can hold; its end is cut off\n";
    if (!wav_.Finish()) std::cerr << "headless: cannot write the sound " << ForTerminal(settings_.wav_path) << "\n";
  }
}

}  // namespace zoomling
