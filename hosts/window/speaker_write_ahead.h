#pragma once
// The speaker's timeline as samples written ahead into a sound server's buffer and rewritten when
// the speaker changes inside what was written. Times are on the stream's own scale: stream sample
// n sounds at n / kSampleRate_hz seconds after sample 0.
//
// While a host sleeps the game makes no changes, so samples written up to its wake-up are right
// unless a change comes later; a change rewrites from its own sample to the end written so far
// (a sound server keeps what lies beyond a write, so a rewrite always covers the whole tail).

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "hosts/sound/speaker_renderer.h"

namespace zoomling {

// Sample n of a stream sounds at this time, rounded down to a whole microsecond; the first
// sample at or after time_us is SampleAt(time_us).
std::int64_t TimeOfSample_us(std::int64_t sample);
std::int64_t SampleAt(std::int64_t time_us);

// The wall time of stream sample 0 that changes are placed by, steered towards the one the sound
// server reports: left alone within a millisecond, moved an eighth of one per step up to two,
// taken as it is beyond that (a stream restarted, virtual time tied anew).
std::int64_t SteerFirstSampleWall_us(std::int64_t placed_us, std::int64_t reported_us);

// Stream samples from first_sample on, as they now stand.
struct SampleWrite {
  std::int64_t first_sample = 0;
  std::span<const std::int16_t> samples;
};

// Where a write starts and ends: from the first sample that differs from what was written (the
// written end when none does), never before the sample now sounding, and on to the wanted end or
// the written one, whichever is later. Empty when from >= end.
struct WriteSpan {
  std::int64_t from = 0;
  std::int64_t end = 0;
};
WriteSpan PlanWrite(std::int64_t written_end, std::optional<std::int64_t> first_changed, std::int64_t sounding,
                    std::int64_t wanted_end);

class SpeakerWriteAhead {
 public:
  explicit SpeakerWriteAhead(double volume);

  // The speaker changes at stream time time_us; a time before the last change, or before the
  // sample that was sounding at the last write, is taken as that.
  void Change(std::int64_t time_us, std::uint16_t requested_hz);

  // The samples to write so that the stream holds the timeline up to wanted_end at least; none
  // when it already does. The sample sounding now is sounding_sample: what lies before it is past
  // rewriting.
  SampleWrite Write(std::int64_t sounding_sample, std::int64_t wanted_end);

  std::int64_t written_end() const { return written_end_; }

 private:
  struct SpeakerChange {
    std::int64_t time_us = 0;
    std::uint16_t requested_hz = 0;
  };
  // The renderer as it stood at a sample now and then, with the changes it had been told of: a
  // rewrite starts from the last one before the change, instead of from the stream's start.
  struct Mark {
    SpeakerRenderer renderer;
    std::size_t changes_known = 0;
  };

  static std::int64_t Position(const SpeakerRenderer& renderer) {
    return static_cast<std::int64_t>(renderer.rendered_samples());
  }
  // Renders the timeline from the tail's next sample up to end_sample into rendered_, marking it.
  void RenderTail(std::int64_t end_sample);

  SpeakerRenderer tail_;  // up to the written end, while no change has come before it
  std::deque<Mark> marks_;
  std::deque<SpeakerChange> changes_;  // those the oldest mark has not been told of, in order
  std::size_t changes_before_ = 0;     // the number of changes dropped from the front
  std::int64_t written_end_ = 0;
  std::optional<std::int64_t> first_changed_;
  std::int64_t last_change_us_ = 0;
  std::vector<std::int16_t> rendered_;
};

}  // namespace zoomling
