/*
 * Turns the text of a trace into events and searches them. ParseTrace cuts the text into lines,
 * Words cuts a line at its spaces, and ParseTime_us reads the first word as the time; the second
 * is the name and the rest are values. Values stay text until Number converts one. The searches go
 * through the events in the order given and sort nothing, so a trace must already be in time order
 * for "first" to mean earliest.
 */
#include "tests/support/trace.h"

#include <charconv>
#include <stdexcept>

#include "shell/platform/time_units.h"

namespace zoomling::testing {
namespace {

// Exactly three digits make the fraction a count of microseconds as it stands: "12.345" is 12 ms
// and 345 us, so 12345 us. "1.5" is refused, since its 5 would otherwise be read as 5 us.
constexpr std::size_t kFractionDigits = 3;

std::uint64_t ParseTime_us(std::string_view text, const std::string& line) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  std::uint64_t milliseconds = 0;
  std::uint64_t microseconds = 0;
  const auto [whole_end, whole_error] = std::from_chars(whole.data(), whole.data() + whole.size(), milliseconds);
  const auto [fraction_end, fraction_error] =
      std::from_chars(fraction.data(), fraction.data() + fraction.size(), microseconds);
  // from_chars stops quietly at the first character that is no digit, so both ends are compared to
  // catch leftovers such as "12x.345".
  if (whole.empty() || whole_error != std::errc() || whole_end != whole.data() + whole.size() ||
      fraction.size() != kFractionDigits || fraction_error != std::errc() ||
      fraction_end != fraction.data() + fraction.size()) {
    throw std::runtime_error("trace: no time in \"" + line + "\"");
  }
  return milliseconds * kMicrosecondsPerMillisecond + microseconds;
}

// Runs of spaces count as one and make no empty words. The words are views into the caller's text
// and last only as long as it does.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  while (!line.empty()) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    line.remove_prefix(start);
    const std::size_t end = line.find(' ');
    words.push_back(line.substr(0, end));
    line.remove_prefix(end == std::string_view::npos ? line.size() : end);
  }
  return words;
}

}  // namespace

double TraceEvent::time_ms() const { return static_cast<double>(time_us) / kMicrosecondsPerMillisecond; }

int TraceEvent::Number(std::size_t index) const {
  if (index >= values.size()) throw std::out_of_range("trace: " + name + " has no value " + std::to_string(index));
  // stoi throws std::invalid_argument when the value does not start with a number, so asking a
  // text value for its number fails the test loudly.
  return std::stoi(values[index]);
}

TraceEvents ParseTrace(std::string_view text) {
  TraceEvents events;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // The newline goes with its line, so one at the end of the text adds no empty line. An empty
    // line in the middle has no words and throws.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const std::vector<std::string_view> words = Words(line);
    if (words.size() < 2) throw std::runtime_error("trace: no event in \"" + std::string(line) + "\"");
    TraceEvent event;
    event.time_us = ParseTime_us(words[0], std::string(line));
    event.name = words[1];
    for (std::size_t i = 2; i < words.size(); ++i) event.values.emplace_back(words[i]);
    events.push_back(std::move(event));
  }
  return events;
}

TraceEvents EventsNamed(const TraceEvents& events, std::string_view name) {
  TraceEvents named;
  for (const TraceEvent& event : events) {
    if (event.name == name) named.push_back(event);
  }
  return named;
}

std::optional<TraceEvent> FirstAfter(const TraceEvents& events, std::uint64_t after_us, const EventTest& test) {
  for (const TraceEvent& event : events) {
    if (event.time_us > after_us && test(event)) return event;
  }
  return std::nullopt;
}

std::optional<TraceEvent> First(const TraceEvents& events, const EventTest& test) {
  for (const TraceEvent& event : events) {
    if (test(event)) return event;
  }
  return std::nullopt;
}

std::vector<std::size_t> RunsOf(const TraceEvents& events, const std::vector<EventTest>& tests) {
  std::vector<std::size_t> starts;
  // Adding to `start` instead of subtracting from the event count keeps the unsigned sum from
  // wrapping when there are fewer events than tests. Starts may overlap: two tests for "tone" over
  // three tones in a row give 0 and 1.
  for (std::size_t start = 0; start + tests.size() <= events.size(); ++start) {
    bool matches = true;
    for (std::size_t k = 0; k < tests.size() && matches; ++k) matches = tests[k](events[start + k]);
    if (matches) starts.push_back(start);
  }
  return starts;
}

}  // namespace zoomling::testing
