#include "hosts/sound/speaker_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "shell/platform/time_units.h"

namespace zoomling {
namespace {

using Samples = std::vector<std::int16_t>;
struct Change {
  std::uint64_t time_us;
  std::uint16_t requested_hz;
};

Samples Render(const std::vector<Change>& changes, std::uint64_t until_us, double volume = 1.0) {
  SpeakerRenderer renderer(volume);
  Samples samples;
  for (const Change& change : changes) renderer.Change(change.time_us, change.requested_hz);
  renderer.RenderUntil(until_us, samples);
  return samples;
}

// The amplitude of one frequency in a stretch of samples (Goertzel), in sample units.
double AmplitudeAt(const Samples& samples, std::size_t first, std::size_t count, double frequency_hz) {
  const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency_hz / kSampleRate_hz);
  double previous = 0, before_previous = 0;
  for (std::size_t i = first; i < first + count; ++i) {
    const double current = samples[i] + coefficient * previous - before_previous;
    before_previous = previous;
    previous = current;
  }
  const double power =
      previous * previous + before_previous * before_previous - coefficient * previous * before_previous;
  return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(count);
}

int Peak(const Samples& samples, std::size_t first, std::size_t count) {
  int peak = 0;
  for (std::size_t i = first; i < first + count && i < samples.size(); ++i) peak = std::max(peak, std::abs(samples[i]));
  return peak;
}

int LargestStep(const Samples& samples, std::size_t first, std::size_t count) {
  int largest = 0;
  for (std::size_t i = first + 1; i < first + count; ++i)
    largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
  return largest;
}

TEST(PitFrequency, IsTheTimerClockOverTheWholeDivisor) {
  EXPECT_DOUBLE_EQ(PitFrequency(440), 1193182.0 / 2711);
  EXPECT_DOUBLE_EQ(PitFrequency(1000), 1193182.0 / 1193);
  EXPECT_DOUBLE_EQ(PitFrequency(20000), 1193182.0 / 59);
  EXPECT_DOUBLE_EQ(PitFrequency(0), 0.0);
}

TEST(SpeakerRenderer, A440HzToneMeasures440HzOverASecond) {
  const Samples samples = Render({{0, 440}}, 2 * kMicrosecondsPerSecond);
  ASSERT_EQ(samples.size(), 2u * kSampleRate_hz);
  int rising_crossings = 0;
  for (std::size_t i = kSampleRate_hz + 1; i <= 2u * kSampleRate_hz - 1; ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) ++rising_crossings;
  }
  EXPECT_NEAR(rising_crossings, 440, 1);
  EXPECT_GT(AmplitudeAt(samples, kSampleRate_hz, kSampleRate_hz, PitFrequency(440)), 5000);
}

TEST(SpeakerRenderer, AOneMillisecondToneKeepsItsGateOpenForExactly48Samples) {
  // The gate opens at the first sample at or after the start and closes at the first one at or
  // after the stop: a 1 ms tone sounds exactly like a longer one for 48 samples, from wherever it starts.
  for (std::uint64_t start_us : {0ull, 10000ull, 10010ull, 333333ull}) {
    const std::size_t first_sample =
        static_cast<std::size_t>((start_us * kSampleRate_hz + kMicrosecondsPerSecond - 1) / kMicrosecondsPerSecond);
    const Samples short_tone = Render({{start_us, 700}, {start_us + 1000, 0}}, start_us + 20000);
    const Samples long_tone = Render({{start_us, 700}, {start_us + 2000, 0}}, start_us + 20000);
    for (std::size_t i = 0; i < first_sample; ++i) ASSERT_EQ(short_tone[i], 0) << "before the start, at " << i;
    EXPECT_NE(short_tone[first_sample], 0) << start_us;
    for (std::size_t i = first_sample; i < first_sample + 48; ++i)
      ASSERT_EQ(short_tone[i], long_tone[i]) << start_us << " at " << i;
    EXPECT_NE(short_tone[first_sample + 48], long_tone[first_sample + 48]) << start_us;
  }
}

TEST(SpeakerRenderer, StopsWithoutAClickAndFallsSilent) {
  // Stopped in the middle of a half-period, while the cone is held out.
  const Samples samples = Render({{0, 100}, {502500, 0}}, kMicrosecondsPerSecond);
  const std::size_t stop = 502500ull * kSampleRate_hz / kMicrosecondsPerSecond;
  const int tone_step = LargestStep(samples, stop - 4800, 4800);
  EXPECT_LT(LargestStep(samples, stop, 4800), tone_step / 10);
  EXPECT_LE(Peak(samples, stop, 4800), Peak(samples, stop - 4800, 4800));
  EXPECT_EQ(Peak(samples, stop + 2400, 48000), 0) << "silent 50 ms after the stop";
}

TEST(SpeakerRenderer, HighTonesDoNotAliasIntoTheAudibleRange) {
  // A plain square at 15.1 kHz would fold its third harmonic (45.3 kHz) down to 2.69 kHz, a
  // frequency the case passes, at a third of its amplitude.
  const double frequency_hz = PitFrequency(15000);
  const double folded_hz = 3 * frequency_hz - kSampleRate_hz;
  const Samples samples = Render({{0, 15000}}, kMicrosecondsPerSecond);
  const double folded = AmplitudeAt(samples, kSampleRate_hz / 2, kSampleRate_hz / 2, std::abs(folded_hz));
  const Samples reference = Render({{0, 2689}}, kMicrosecondsPerSecond);
  const double reference_third = AmplitudeAt(reference, kSampleRate_hz / 2, kSampleRate_hz / 2, PitFrequency(2689)) / 3;
  EXPECT_LT(folded, reference_third / 10) << folded << " vs " << reference_third;
  // Beyond half the sample rate nothing is left to hear.
  EXPECT_LT(Peak(Render({{0, 30000}}, kMicrosecondsPerSecond), 1000, 47000), 100);
}

TEST(SpeakerRenderer, ChangesOfPitchKeepTheWaveGoing) {
  // A sweep in 5 ms steps, as the alerts beep: no step of pitch may throw the wave off.
  std::vector<Change> sweep;
  for (std::uint16_t hz = 220; hz <= 440; ++hz) sweep.push_back({(hz - 220u) * 5000ull, hz});
  sweep.push_back({221 * 5000, 0});
  const Samples samples = Render(sweep, 1200000);
  const int largest_step = LargestStep(samples, 480, samples.size() - 480);
  const Samples steady = Render({{0, 440}}, kMicrosecondsPerSecond);
  EXPECT_LE(largest_step, LargestStep(steady, 480, 47000) * 11 / 10);
}

TEST(SpeakerRenderer, RendersTheSameInPiecesAsAtOnce) {
  const std::vector<Change> changes = {{1234, 880}, {50000, 1200}, {50007, 0}, {90001, 3000}, {400000, 0}};
  const Samples whole = Render(changes, kMicrosecondsPerSecond);
  SpeakerRenderer renderer;
  Samples pieces;
  std::size_t next_change = 0;
  for (std::uint64_t time_us = 0; time_us <= kMicrosecondsPerSecond; time_us += 7919) {
    while (next_change < changes.size() && changes[next_change].time_us <= time_us) {
      renderer.RenderUntil(changes[next_change].time_us, pieces);
      renderer.Change(changes[next_change].time_us, changes[next_change].requested_hz);
      ++next_change;
    }
    renderer.RenderUntil(time_us, pieces);
  }
  renderer.RenderUntil(kMicrosecondsPerSecond, pieces);
  EXPECT_EQ(renderer.rendered_samples(), pieces.size());
  EXPECT_EQ(pieces, whole);
}

TEST(SpeakerRenderer, VolumeScalesTheLevel) {
  const Samples full = Render({{0, 700}}, 100000);
  const Samples quiet = Render({{0, 700}}, 100000, 0.25);
  for (std::size_t i = 0; i < full.size(); ++i) ASSERT_NEAR(quiet[i], full[i] * 0.25, 1.0) << i;
  EXPECT_GT(Peak(full, 0, full.size()), 10000);
  EXPECT_EQ(Peak(Render({{0, 700}}, 100000, 0.0), 0, 4800), 0);
}

TEST(SpeakerRenderer, SilenceIsZero) {
  const Samples samples = Render({}, 3 * kMicrosecondsPerSecond);
  EXPECT_EQ(samples.size(), 3u * kSampleRate_hz);
  EXPECT_EQ(Peak(samples, 0, samples.size()), 0);
}

// A renderer that has come to rest renders what a new one would: one started at rest at the same
// moment gives the same samples for what follows (a save state's sound is rebuilt that way).
TEST(SpeakerRenderer, ComesToRestWithinItsRestTimeAfterAnyStop) {
  struct Stop {
    std::uint16_t requested_hz;
    std::uint64_t sounded_us;
  };
  for (const Stop stop :
       {Stop{37, 100000}, Stop{120, 3000}, Stop{880, 475}, Stop{1760, 2350}, Stop{5000, 777}, Stop{15000, 40000}}) {
    SCOPED_TRACE(stop.requested_hz);
    const std::uint64_t rest_us = 1000 + stop.sounded_us + kSpeakerRestAfterStop_us;
    SpeakerRenderer heard_all(1.0);
    Samples samples;
    heard_all.Change(1000, stop.requested_hz);
    heard_all.Change(1000 + stop.sounded_us, 0);
    heard_all.RenderUntil(rest_us, samples);
    EXPECT_TRUE(heard_all.at_rest());
    SpeakerRenderer started_at_rest(1.0);
    started_at_rest.StartAtRest(rest_us);
    Samples after_all;
    Samples after_rest;
    for (SpeakerRenderer* renderer : {&heard_all, &started_at_rest}) {
      renderer->Change(rest_us + 333, 440);
      renderer->Change(rest_us + 20000, 0);
    }
    heard_all.RenderUntil(rest_us + 50000, after_all);
    started_at_rest.RenderUntil(rest_us + 50000, after_rest);
    EXPECT_EQ(after_all, after_rest);
  }
}

}  // namespace
}  // namespace zoomling
