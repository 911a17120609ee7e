/*
 * Renders speaker sound ahead of time and replaces what was written when a later change of
 * frequency alters it. Two renderers share the work: committed_ holds the timeline up to the
 * samples that are final, tail_ runs on to the end of what was written. Change records each new
 * frequency, and the next Write either extends the tail or renders again from committed_.
 */
#include "hosts/common/speaker_write_ahead.h"

#include <algorithm>
#include <cstdlib>

#include "hosts/common/speaker_stream.h"
#include "shell/platform/time_units.h"

namespace zoomling {
namespace {

// A step of steering: the most a stream is steered by at a time.
constexpr std::int64_t kSteerStep_us =
    static_cast<std::int64_t>(kStreamSteerSamples) * kMicrosecondsPerSecond / kSampleRate_hz;

// Division in C++ rounds toward zero, so a negative quotient may need one less: -7 / 2 gives -3,
// and -3 * 2 > -7 makes it -4. The denominator must be positive.
std::int64_t FloorDivide(std::int64_t numerator, std::int64_t denominator) {
  const std::int64_t quotient = numerator / denominator;
  return quotient * denominator > numerator ? quotient - 1 : quotient;
}

}  // namespace

std::int64_t TimeOfSample_us(std::int64_t sample) {
  return FloorDivide(sample * kMicrosecondsPerSecond, kSampleRate_hz);
}

// Negating before and after the floor rounds up, giving the first sample that starts at or after
// time_us.
std::int64_t SampleAt(std::int64_t time_us) { return -FloorDivide(-time_us * kSampleRate_hz, kMicrosecondsPerSecond); }

std::int64_t SteerFirstSampleWall_us(std::int64_t placed_us, std::int64_t reported_us) {
  const std::int64_t off_us = reported_us - placed_us;
  if (std::llabs(off_us) <= kStreamSteadyTolerance_us) return placed_us;
  if (std::llabs(off_us) > kStreamResyncTolerance_us) return reported_us;
  return placed_us + (off_us > 0 ? kSteerStep_us : -kSteerStep_us);
}

// The start never precedes the sample now sounding, and the end never moves back. With 1000
// written, a change at 700, 800 sounding and 1200 wanted, the span is 800 to 1200.
WriteSpan PlanWrite(std::int64_t written_end, std::optional<std::int64_t> first_changed, std::int64_t sounding,
                    std::int64_t wanted_end) {
  const std::int64_t from = first_changed ? std::min(*first_changed, written_end) : written_end;
  return {std::max(from, sounding), std::max(wanted_end, written_end)};
}

void SpeakerWriteAhead::Change(std::int64_t time_us, std::uint16_t requested_hz) {
  const std::int64_t at_us = std::max({time_us, last_change_us_, std::int64_t{0}});
  last_change_us_ = at_us;
  committed_.Change(static_cast<std::uint64_t>(at_us), requested_hz);
  const std::int64_t first_sample = std::max(SampleAt(at_us), static_cast<std::int64_t>(committed_.rendered_samples()));
  // A change within written samples only marks where they go stale. Once such a mark is set, tail_
  // gets no more changes, as Write will rebuild it from committed_.
  if (first_sample < written_end_) {
    first_changed_ = std::min(first_changed_.value_or(first_sample), first_sample);
  } else if (!first_changed_) {
    tail_.Change(static_cast<std::uint64_t>(at_us), requested_hz);
  }
}

SampleWrite SpeakerWriteAhead::Write(std::int64_t final_sample, std::int64_t sounding_sample, std::int64_t wanted_end) {
  const WriteSpan span = PlanWrite(written_end_, first_changed_, sounding_sample, wanted_end);
  rendered_.clear();
  std::int64_t rendered_from = 0;
  if (first_changed_) {
    // The tail no longer holds: the timeline is rendered again from the last sample that stands.
    SpeakerRenderer renderer = committed_;
    rendered_from = static_cast<std::int64_t>(renderer.rendered_samples());
    // Rendered in two stages so that committed_ can be saved at the final sample, before the copy
    // runs on to the end.
    Render(renderer, std::clamp(final_sample, rendered_from, span.end));
    committed_ = renderer;
    Render(renderer, span.end);
    tail_ = std::move(renderer);
    first_changed_.reset();
  } else {
    const std::int64_t committed_end = std::min(final_sample, written_end_);
    if (static_cast<std::int64_t>(committed_.rendered_samples()) < committed_end) {
      Render(committed_, committed_end);
      // Earlier writes already covered these samples, so they are dropped; rendered_ must start at
      // written_end_ for the offset below.
      rendered_.clear();
    }
    rendered_from = written_end_;
    Render(tail_, span.end);
  }
  written_end_ = span.end;
  if (span.from >= span.end) return {span.end, {}};
  // The result points into rendered_, so it holds only until the next Write.
  const std::span<const std::int16_t> all(rendered_);
  return {span.from, all.subspan(static_cast<std::size_t>(span.from - rendered_from))};
}

void SpeakerWriteAhead::Render(SpeakerRenderer& renderer, std::int64_t end_sample) {
  if (static_cast<std::int64_t>(renderer.rendered_samples()) >= end_sample) return;
  renderer.RenderUntil(static_cast<std::uint64_t>(TimeOfSample_us(end_sample)), rendered_);
}

}  // namespace zoomling
