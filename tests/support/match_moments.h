#pragma once
// Moments of a match found in a run's trace, by the sounds that mark them.

#include <optional>

#include "tests/support/trace.h"

namespace zoomling::testing {

// A bout's announcement ends with five beeps of 220 Hz, each a tone and a silence, and the bout
// starts a quarter second after the fifth stops. (A point's sweep passes 220 Hz too, on to 230 Hz.)
struct Announcement {
  double beeps_ms = 0;  // the first beep: the announcement is still on
  double end_ms = 0;
};

// The n-th announcement of a run, from 0.
std::optional<Announcement> NthAnnouncement(const TraceEvents& events, int n);

}  // namespace zoomling::testing
