/*
 * Writes a run's events as text lines, each stamped with the machine's virtual time. Create opens
 * the file, the event methods format into small stack buffers and pass them to Write, and Exit
 * adds the last line and commits the file. While no file is open, the event methods do nothing.
 */
#include "hosts/script/event_trace.h"

#include <cstdio>

#include "shell/platform/pc.h"
#include "shell/platform/time_units.h"

namespace zoomling {
namespace {

// Into a buffer of the caller's: a trace line costs no allocation.
int FormatMilliseconds(char* buffer, std::size_t size, std::uint64_t time_us) {
  constexpr auto kPerMillisecond = static_cast<std::uint64_t>(kMicrosecondsPerMillisecond);
  // The padding keeps the remainder's leading zeros: 1005 us reads 1.005, not 1.5.
  return std::snprintf(buffer, size, "%llu.%03llu", static_cast<unsigned long long>(time_us / kPerMillisecond),
                       static_cast<unsigned long long>(time_us % kPerMillisecond));
}

}  // namespace

std::string Milliseconds(std::uint64_t time_us) {
  // The largest 64-bit time takes 21 characters and the terminator, so 32 bytes hold any value.
  char buffer[32];
  FormatMilliseconds(buffer, sizeof buffer, time_us);
  return buffer;
}

bool EventTrace::Create(const std::string& path) { return file_.Create(path); }

void EventTrace::Write(std::uint64_t time_us, const char* event) {
  std::FILE* trace = file_.stream();
  if (trace == nullptr) return;
  char time[32];
  FormatMilliseconds(time, sizeof time, time_us);
  std::fputs(time, trace);
  std::fputc(' ', trace);
  std::fputs(event, trace);
  std::fputc('\n', trace);
}

void EventTrace::SpeakerChanged(const Pc& pc) {
  if (!active()) return;
  char event[32];
  if (pc.speaker_hz == 0) {
    std::snprintf(event, sizeof event, "silence");
  } else {
    std::snprintf(event, sizeof event, "tone %u", static_cast<unsigned>(pc.speaker_hz));
  }
  Write(pc.now_us, event);
}

void EventTrace::ModeEntered(const Pc& pc) {
  if (!active()) return;
  char event[64];
  if (pc.video.graphics_mode) {
    // The last value is the number of colours: a max_color of 15 is written as 16.
    std::snprintf(event, sizeof event, "graphics %dx%d %d", pc.video.mode.width, pc.video.mode.height,
                  pc.video.mode.max_color + 1);
  } else {
    std::snprintf(event, sizeof event, "text");
  }
  Write(pc.now_us, event);
}

void EventTrace::KeyRead(const Pc& pc, std::uint8_t code) {
  if (!active()) return;
  char event[16];
  std::snprintf(event, sizeof event, "key %u", static_cast<unsigned>(code));
  Write(pc.now_us, event);
}

bool EventTrace::Exit(const Pc& pc, int exit_status) {
  // A run without a trace counts as success, so false always means a trace that failed to be
  // written.
  if (!active()) return true;
  char event[32];
  std::snprintf(event, sizeof event, "exit %d", exit_status);
  Write(pc.now_us, event);
  return file_.Commit();
}

}  // namespace zoomling
