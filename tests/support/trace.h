#pragma once
// A headless run's trace read as typed events: the time, the event's name and its values.
// Tests find their moments here (the first tone of a kind, the silence after it) instead of
// assuming how long anything takes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zoomling::testing {

struct TraceEvent {
  std::uint64_t time_us = 0;
  std::string name;                 // tone, silence, graphics, text, key, exit
  std::vector<std::string> values;  // the words after the name

  double time_ms() const;
  // The value at this place as a whole number (a tone's frequency, a key's code, an exit status).
  int Number(std::size_t index = 0) const;
  bool Is(std::string_view event_name) const { return name == event_name; }
  bool IsTone(int frequency_hz) const { return name == "tone" && Number() == frequency_hz; }
  friend bool operator==(const TraceEvent&, const TraceEvent&) = default;
};

using TraceEvents = std::vector<TraceEvent>;

// Throws std::runtime_error, naming the line, on a line that is not "MS EVENT [VALUES]".
TraceEvents ParseTrace(std::string_view text);

// The events of one name, in time order.
TraceEvents EventsNamed(const TraceEvents& events, std::string_view name);

using EventTest = std::function<bool(const TraceEvent&)>;

// The first event after a moment (strictly later) that passes the test; nothing when none does.
std::optional<TraceEvent> FirstAfter(const TraceEvents& events, std::uint64_t after_us, const EventTest& test);
std::optional<TraceEvent> First(const TraceEvents& events, const EventTest& test);

// Where a run of events in this order starts: each event passes its own test, one after the
// other with nothing between them. Every start, in time order.
std::vector<std::size_t> RunsOf(const TraceEvents& events, const std::vector<EventTest>& tests);

}  // namespace zoomling::testing
