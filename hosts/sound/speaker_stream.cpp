#include "hosts/sound/speaker_stream.h"

#include <algorithm>
#include <cstdlib>

#include "shell/platform/time_units.h"

namespace zoomling {
namespace {

// 125 us is a whole number of samples (6 at 48 kHz), so an origin on that grid keeps every
// sample on the same grid as virtual time.
constexpr std::int64_t kSampleGrid_us = 125;
constexpr std::int64_t kSamplesPerGrid = kSampleGrid_us * kSampleRate_hz / kMicrosecondsPerSecond;

// Without a device asking for samples the changes would pile up; the oldest are long past then.
constexpr std::size_t kMaxPendingChanges = 4096;

std::int64_t FloorToGrid(std::int64_t time_us) {
  const std::int64_t remainder = ((time_us % kSampleGrid_us) + kSampleGrid_us) % kSampleGrid_us;
  return time_us - remainder;
}

// The first time at or after sample index samples, on a renderer's time scale.
std::uint64_t TimeOfSample(std::uint64_t samples) {
  return (samples * kSampleGrid_us + kSamplesPerGrid - 1) / kSamplesPerGrid;
}

}  // namespace

void SpeakerStream::Change(std::uint64_t time_us, std::uint16_t requested_hz) {
  // A tone that starts and stops at the same instant sounds for no time at all.
  if (!pending_.empty() && pending_.back().time_us == time_us) {
    pending_.back().requested_hz = requested_hz;
    return;
  }
  if (pending_.size() == kMaxPendingChanges) pending_.erase(pending_.begin());
  pending_.push_back({time_us, requested_hz});
}

std::int64_t SpeakerStream::Fill(std::int64_t start_us, std::span<std::int16_t> samples) {
  if (!renderer_ || std::llabs(start_us - Position_us()) > kStreamResyncTolerance_us) Restart(start_us);
  ApplyPendingChanges();
  const std::int64_t drift_us = start_us - Position_us();
  std::size_t held = 0;
  if (drift_us > kStreamSteadyTolerance_us) {
    // Behind: a few samples are skipped.
    std::int16_t skipped[kStreamSteerSamples];
    Take(skipped);
  } else if (drift_us < -kStreamSteadyTolerance_us) {
    // Ahead: the last sample is played a few times more.
    held = std::min(kStreamSteerSamples, samples.size());
    std::fill_n(samples.begin(), held, last_sample_);
  }
  const std::int64_t first_us = Position_us() - static_cast<std::int64_t>(TimeOfSample(held));
  Take(samples.subspan(held));
  return first_us;
}

void SpeakerStream::Take(std::span<std::int16_t> samples) {
  if (samples.empty()) return;
  const std::uint64_t wanted_samples = samples.size();
  const std::uint64_t end_sample = delivered_samples_ + wanted_samples;
  // The renderer may round a time to a sample either way: ask again a sample later until enough.
  for (std::uint64_t extra_samples = 0; rendered_.size() < wanted_samples; ++extra_samples) {
    renderer_->RenderUntil(TimeOfSample(end_sample + extra_samples), rendered_);
  }
  std::copy_n(rendered_.begin(), wanted_samples, samples.begin());
  rendered_.erase(rendered_.begin(), rendered_.begin() + static_cast<std::ptrdiff_t>(wanted_samples));
  delivered_samples_ = end_sample;
  last_sample_ = samples.back();
}

void SpeakerStream::Restart(std::int64_t start_us) {
  origin_us_ = FloorToGrid(start_us);
  renderer_.emplace(volume_);
  delivered_samples_ = 0;
  last_change_time_us_ = 0;
  rendered_.clear();
  if (requested_hz_ != 0) renderer_->Change(0, requested_hz_);
}

std::int64_t SpeakerStream::Position_us() const {
  return origin_us_ + static_cast<std::int64_t>(TimeOfSample(delivered_samples_));
}

void SpeakerStream::ApplyPendingChanges() {
  const std::uint64_t first_unrendered_us = TimeOfSample(renderer_->rendered_samples());
  for (const SpeakerChange& change : pending_) {
    const std::int64_t relative_us = static_cast<std::int64_t>(change.time_us) - origin_us_;
    const std::uint64_t time_us =
        std::max({relative_us < 0 ? std::uint64_t{0} : static_cast<std::uint64_t>(relative_us), first_unrendered_us,
                  last_change_time_us_});
    renderer_->Change(time_us, change.requested_hz);
    last_change_time_us_ = time_us;
    requested_hz_ = change.requested_hz;
  }
  pending_.clear();
}

}  // namespace zoomling
