#include "hosts/sound/speaker_renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "shell/platform/time_units.h"

namespace zoomling {
namespace {
// A speaker cone in a PC case passes neither deep bass nor much treble.
constexpr double kCaseHighPass_hz = 120.0;
constexpr double kCaseLowPass_hz = 4500.0;
constexpr double kButterworthQ = std::numbers::sqrt2 / 2;
// Short ramps at the start and the stop of a tone, so that neither clicks.
constexpr double kAttackSamples = 5.0;    // about 0.1 ms
constexpr double kReleaseSamples = 48.0;  // 1 ms
// Room above the square's level for the overshoot of the filters at its edges.
constexpr double kHighestSample = 32767.0;
constexpr double kLowestSample = -32768.0;
constexpr double kFullScale = 0.45 * kHighestSample;
constexpr double kSettledLevel = 1e-9;

double Radians(double frequency_hz) { return 2 * std::numbers::pi * frequency_hz / kSampleRate_hz; }

// Biquad coefficients for a Butterworth low- or high-pass section (bilinear transform).
template <typename Section>
Section ButterworthSection(double corner_hz, bool high_pass) {
  const double omega = Radians(corner_hz);
  const double alpha = std::sin(omega) / (2 * kButterworthQ);
  const double cosine = std::cos(omega);
  const double a0 = 1 + alpha;
  Section section;
  if (high_pass) {
    section.b0 = (1 + cosine) / 2 / a0;
    section.b1 = -(1 + cosine) / a0;
  } else {
    section.b0 = (1 - cosine) / 2 / a0;
    section.b1 = (1 - cosine) / a0;
  }
  section.b2 = section.b0;
  section.a1 = -2 * cosine / a0;
  section.a2 = (1 - alpha) / a0;
  return section;
}

// The correction that smooths a unit step of the wave at phase 0 over one sample on each side.
double PolyBlep(double phase, double phase_step) {
  if (phase < phase_step) {
    const double t = phase / phase_step;
    return t + t - t * t - 1;
  }
  if (phase > 1 - phase_step) {
    const double t = (phase - 1) / phase_step;
    return t * t + t + t + 1;
  }
  return 0;
}

// The sample index at time_us, as a fraction: the change lands between two samples.
double SamplePosition(std::uint64_t time_us) {
  return static_cast<double>(time_us) * kSampleRate_hz / static_cast<double>(kMicrosecondsPerSecond);
}

// Sample n sounds at n / rate seconds: the count of those before time_us.
std::uint64_t SamplesBefore(std::uint64_t time_us) {
  return (time_us * kSampleRate_hz + kMicrosecondsPerSecond - 1) / kMicrosecondsPerSecond;
}

}  // namespace

double PitFrequency(std::uint16_t requested_hz) {
  if (requested_hz == 0) return 0;
  const double divisor = std::floor(kPitClock_hz / requested_hz);
  return kPitClock_hz / divisor;
}

double SpeakerRenderer::Biquad::Filter(double input) {
  const double output = b0 * input + state1;
  state1 = b1 * input - a1 * output + state2;
  state2 = b2 * input - a2 * output;
  return output;
}

bool SpeakerRenderer::Biquad::Settled() const {
  return std::abs(state1) < kSettledLevel && std::abs(state2) < kSettledLevel;
}

void SpeakerRenderer::Biquad::Clear() { state1 = state2 = 0; }

SpeakerRenderer::SpeakerRenderer(double volume)
    : volume_(std::clamp(volume, 0.0, 1.0)),
      high_pass_(ButterworthSection<Biquad>(kCaseHighPass_hz, true)),
      low_pass_(ButterworthSection<Biquad>(kCaseLowPass_hz, false)) {}

void SpeakerRenderer::Change(std::uint64_t time_us, std::uint16_t requested_hz) {
  pending_.push_back({time_us, requested_hz});
}

void SpeakerRenderer::SetVolume(double volume) { volume_ = std::clamp(volume, 0.0, 1.0); }

// position_in_sample: how far (0..1) into the step to the coming sample the change falls.
void SpeakerRenderer::Apply(const PendingChange& change, double position_in_sample) {
  const double frequency_hz = PitFrequency(change.requested_hz);
  sounding_ = frequency_hz > 0;
  if (!sounding_) return;
  const double new_step = frequency_hz / kSampleRate_hz;
  if (oscillating_) {
    // The wave keeps its phase across a change of pitch: the step to the coming sample runs at the
    // old pitch up to the change and at the new one after it.
    phase_ += (phase_step_ - new_step) * position_in_sample;
  } else {
    // From rest, a period begins exactly at the change, rising from the rest position.
    oscillating_ = true;
    rising_from_rest_ = true;
    phase_ = new_step * (1 - position_in_sample) - new_step;
  }
  phase_step_ = new_step;
}

double SpeakerRenderer::NextSample() {
  double wave = 0;
  if (oscillating_) {
    phase_ += phase_step_;
    phase_ -= std::floor(phase_);
    // A tone whose fundamental lies beyond half the sample rate has nothing audible to render.
    if (phase_step_ < 0.5) {
      const double half_later = phase_ + 0.5 - std::floor(phase_ + 0.5);
      // The first rise starts from rest, not from the low half: the attack ramp smooths it.
      const double rising_edge = rising_from_rest_ ? 0 : PolyBlep(phase_, phase_step_);
      wave = (phase_ < 0.5 ? 1.0 : -1.0) + rising_edge - PolyBlep(half_later, phase_step_);
    }
    rising_from_rest_ = false;
    envelope_ =
        sounding_ ? std::min(1.0, envelope_ + 1 / kAttackSamples) : std::max(0.0, envelope_ - 1 / kReleaseSamples);
    if (!sounding_ && envelope_ == 0) oscillating_ = false;
  }
  return low_pass_.Filter(high_pass_.Filter(wave * envelope_));
}

bool SpeakerRenderer::Idle() const { return !oscillating_ && high_pass_.Settled() && low_pass_.Settled(); }

void SpeakerRenderer::StartAtRest(std::uint64_t time_us) { rendered_samples_ = SamplesBefore(time_us); }

void SpeakerRenderer::RenderUntil(std::uint64_t time_us, std::vector<std::int16_t>& samples) {
  const std::uint64_t end = SamplesBefore(time_us);
  const double amplitude = kFullScale * volume_;
  while (rendered_samples_ < end) {
    const auto sample_index = static_cast<double>(rendered_samples_);
    while (!pending_.empty() && SamplePosition(pending_.front().time_us) <= sample_index) {
      const double position = SamplePosition(pending_.front().time_us) - (sample_index - 1);
      Apply(pending_.front(), std::clamp(position, 0.0, 1.0));
      pending_.pop_front();
    }
    if (Idle()) {
      // Silence costs nothing to render: run straight to the next change.
      high_pass_.Clear();
      low_pass_.Clear();
      std::uint64_t quiet_end = end;
      if (!pending_.empty()) {
        const auto change_sample = static_cast<std::uint64_t>(std::ceil(SamplePosition(pending_.front().time_us)));
        quiet_end = std::clamp(change_sample, rendered_samples_ + 1, end);
      }
      samples.insert(samples.end(), quiet_end - rendered_samples_, 0);
      rendered_samples_ = quiet_end;
      continue;
    }
    const double value = std::round(NextSample() * amplitude);
    samples.push_back(static_cast<std::int16_t>(std::clamp(value, kLowestSample, kHighestSample)));
    ++rendered_samples_;
  }
}

}  // namespace zoomling
