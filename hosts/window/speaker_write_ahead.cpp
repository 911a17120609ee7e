#include "hosts/window/speaker_write_ahead.h"

#include <algorithm>
#include <cstdlib>

#include "hosts/sound/speaker_stream.h"
#include "shell/platform/time_units.h"

namespace zoomling {
namespace {

// Marks this many samples apart (5 ms): a rewrite renders at most this much before its change again.
constexpr std::int64_t kMarkSpacing = kSampleRate_hz / 200;

// A step of steering: the most a stream is steered by at a time.
constexpr std::int64_t kSteerStep_us =
    static_cast<std::int64_t>(kStreamSteerSamples) * kMicrosecondsPerSecond / kSampleRate_hz;

std::int64_t FloorDivide(std::int64_t numerator, std::int64_t denominator) {
  const std::int64_t quotient = numerator / denominator;
  return quotient * denominator > numerator ? quotient - 1 : quotient;
}

}  // namespace

std::int64_t TimeOfSample_us(std::int64_t sample) {
  return FloorDivide(sample * kMicrosecondsPerSecond, kSampleRate_hz);
}

std::int64_t SampleAt(std::int64_t time_us) { return -FloorDivide(-time_us * kSampleRate_hz, kMicrosecondsPerSecond); }

std::int64_t SteerFirstSampleWall_us(std::int64_t placed_us, std::int64_t reported_us) {
  const std::int64_t off_us = reported_us - placed_us;
  if (std::llabs(off_us) <= kStreamSteadyTolerance_us) return placed_us;
  if (std::llabs(off_us) > kStreamResyncTolerance_us) return reported_us;
  return placed_us + (off_us > 0 ? kSteerStep_us : -kSteerStep_us);
}

WriteSpan PlanWrite(std::int64_t written_end, std::optional<std::int64_t> first_changed, std::int64_t sounding,
                    std::int64_t wanted_end) {
  const std::int64_t from = first_changed ? std::min(*first_changed, written_end) : written_end;
  return {std::max(from, sounding), std::max(wanted_end, written_end)};
}

SpeakerWriteAhead::SpeakerWriteAhead(double volume) : tail_(volume) { marks_.push_back({SpeakerRenderer(volume), 0}); }

void SpeakerWriteAhead::Change(std::int64_t time_us, std::uint16_t requested_hz) {
  const std::int64_t at_us = std::max({time_us, last_change_us_, TimeOfSample_us(Position(marks_.front().renderer))});
  last_change_us_ = at_us;
  changes_.push_back({at_us, requested_hz});
  const std::int64_t first_sample = SampleAt(at_us);
  // Marks past the change rendered without it.
  while (marks_.size() > 1 && Position(marks_.back().renderer) > first_sample) marks_.pop_back();
  if (first_sample < written_end_) {
    first_changed_ = std::min(first_changed_.value_or(first_sample), first_sample);
  } else if (!first_changed_) {
    tail_.Change(static_cast<std::uint64_t>(at_us), requested_hz);
  }
}

SampleWrite SpeakerWriteAhead::Write(std::int64_t sounding_sample, std::int64_t wanted_end) {
  const WriteSpan span = PlanWrite(written_end_, first_changed_, sounding_sample, wanted_end);
  rendered_.clear();
  std::int64_t rendered_from = written_end_;
  if (first_changed_) {
    // The tail no longer holds: the timeline is rendered again from the last mark before the change.
    const Mark& mark = marks_.back();
    tail_ = mark.renderer;
    for (std::size_t change = mark.changes_known - changes_before_; change < changes_.size(); ++change) {
      tail_.Change(static_cast<std::uint64_t>(changes_[change].time_us), changes_[change].requested_hz);
    }
    rendered_from = Position(tail_);
    first_changed_.reset();
  }
  RenderTail(span.end);
  written_end_ = span.end;
  // Only the last mark before the sounding sample can still be needed, and the changes after it.
  while (marks_.size() > 1 && Position(marks_[1].renderer) <= sounding_sample) marks_.pop_front();
  for (; changes_before_ < marks_.front().changes_known; ++changes_before_) changes_.pop_front();
  if (span.from >= span.end) return {span.end, {}};
  const std::span<const std::int16_t> all(rendered_);
  return {span.from, all.subspan(static_cast<std::size_t>(span.from - rendered_from))};
}

void SpeakerWriteAhead::RenderTail(std::int64_t end_sample) {
  while (Position(tail_) < end_sample) {
    const std::int64_t next_mark = (Position(tail_) / kMarkSpacing + 1) * kMarkSpacing;
    tail_.RenderUntil(static_cast<std::uint64_t>(TimeOfSample_us(std::min(next_mark, end_sample))), rendered_);
    if (Position(tail_) == next_mark) marks_.push_back({tail_, changes_before_ + changes_.size()});
  }
}

}  // namespace zoomling
