/*
 * Finds an announcement by running once over the trace and counting 220 Hz tones that are each
 * followed by silence.
 */
#include "tests/support/match_moments.h"

namespace zoomling::testing {
namespace {

constexpr int kBeepTone_hz = 220;
constexpr int kBeeps = 5;
constexpr double kAfterBeeps_ms = 250;

}  // namespace

std::optional<Announcement> NthAnnouncement(const TraceEvents& events, int n) {
  int beeps_heard = 0;
  double first_beep_ms = 0;
  bool in_beep = false;
  int seen = -1;
  for (const TraceEvent& event : events) {
    if (event.Is("tone")) {
      // A tone of another pitch starts the count afresh, so a sweep through 220 Hz on to 230 Hz
      // leaves no beep counted.
      if (!event.IsTone(kBeepTone_hz)) beeps_heard = 0;
      in_beep = event.IsTone(kBeepTone_hz);
      if (in_beep && beeps_heard == 0) first_beep_ms = event.time_ms();
    }
    if (event.Is("silence") && in_beep && ++beeps_heard == kBeeps) {
      beeps_heard = 0;
      if (++seen == n) return Announcement{first_beep_ms, event.time_ms() + kAfterBeeps_ms};
    }
  }
  return std::nullopt;
}

}  // namespace zoomling::testing
