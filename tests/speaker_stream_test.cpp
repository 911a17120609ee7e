#include "hosts/sound/speaker_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace zoomling {
namespace {

constexpr double kVolume = 0.5;
constexpr std::size_t kChunkSamples = 240;  // 5 ms
constexpr std::int64_t kChunk_us = 5000;

// What the renderer makes of a timeline in one go, from time 0.
std::vector<std::int16_t> Reference(const std::vector<std::pair<std::uint64_t, std::uint16_t>>& changes,
                                    std::uint64_t until_us) {
  SpeakerRenderer renderer(kVolume);
  for (const auto& [time_us, hz] : changes) renderer.Change(time_us, hz);
  std::vector<std::int16_t> samples;
  renderer.RenderUntil(until_us, samples);
  return samples;
}

std::vector<std::int16_t> FillChunk(SpeakerStream& stream, std::int64_t start_us) {
  std::vector<std::int16_t> chunk(kChunkSamples);
  stream.Fill(start_us, chunk);
  return chunk;
}

bool Silent(const std::vector<std::int16_t>& samples, std::size_t begin, std::size_t end) {
  return std::all_of(samples.begin() + static_cast<std::ptrdiff_t>(begin),
                     samples.begin() + static_cast<std::ptrdiff_t>(end),
                     [](std::int16_t sample) { return sample == 0; });
}

TEST(SpeakerStream, ChunksAskedForOnAJitteryClockGiveTheTimelineSampleForSample) {
  SpeakerStream stream(kVolume);
  stream.Change(10'000, 440);
  stream.Change(30'000, 0);
  stream.Change(42'000, 1000);
  std::vector<std::int16_t> played;
  // The device's callbacks never come exactly on time; within a millisecond the stream just goes on.
  const std::int64_t jitter_us[] = {0, 900, -700, 300, -1000, 500};
  for (int chunk = 0; chunk < 20; ++chunk) {
    const std::vector<std::int16_t> samples = FillChunk(stream, chunk * kChunk_us + jitter_us[chunk % 6]);
    played.insert(played.end(), samples.begin(), samples.end());
  }
  const std::vector<std::int16_t> reference = Reference({{10'000, 440}, {30'000, 0}, {42'000, 1000}}, 100'000);
  EXPECT_EQ(played, reference);
  EXPECT_TRUE(Silent(played, 0, 480));      // before 10 ms
  EXPECT_FALSE(Silent(played, 480, 1440));  // the 440 Hz tone
}

// A device whose clock runs a little fast or slow, or a callback that comes late, would let the
// lag behind the wall clock wander; the stream steers back a few samples a buffer and holds it
// within its tolerance, and tells where each buffer really starts.
TEST(SpeakerStream, ADriftingDeviceClockIsSteeredBackAndTheLagHeld) {
  struct Case {
    const char* what;
    std::int64_t skew_us_per_chunk;  // how much further the wall clock moves than the samples
  };
  for (const Case& c : {Case{"device slow", 40}, Case{"device fast", -40}, Case{"device much slow", 100}}) {
    SpeakerStream stream(kVolume);
    stream.Change(0, 440);
    std::int64_t worst_us = 0;
    for (int chunk = 0; chunk < 400; ++chunk) {
      const std::int64_t asked_us = chunk * (kChunk_us + c.skew_us_per_chunk);
      std::vector<std::int16_t> samples(kChunkSamples);
      const std::int64_t first_us = stream.Fill(asked_us, samples);
      const std::int64_t off_us = first_us - asked_us;
      if (chunk > 100) worst_us = std::max(worst_us, off_us < 0 ? -off_us : off_us);
    }
    EXPECT_LE(worst_us, kStreamSteadyTolerance_us + 125) << c.what;
  }
  // Far off, it starts again where it is asked.
  SpeakerStream stream(kVolume);
  for (int chunk = 0; chunk < 4; ++chunk) FillChunk(stream, chunk * kChunk_us);
  std::vector<std::int16_t> samples(kChunkSamples);
  EXPECT_EQ(stream.Fill(4 * kChunk_us + kStreamResyncTolerance_us + 1000, samples),
            4 * kChunk_us + kStreamResyncTolerance_us + 1000);
}

TEST(SpeakerStream, ALateChangeSoundsFromTheFirstSampleNotYetPlayed) {
  SpeakerStream stream(kVolume);
  for (int chunk = 0; chunk < 4; ++chunk) FillChunk(stream, chunk * kChunk_us);
  stream.Change(5'000, 440);  // the game lagged: 20 ms have been played already
  const std::vector<std::int16_t> chunk = FillChunk(stream, 4 * kChunk_us);
  const std::vector<std::int16_t> reference = Reference({{20'000, 440}}, 25'000);
  EXPECT_EQ(chunk, std::vector<std::int16_t>(reference.begin() + 960, reference.end()));
  EXPECT_FALSE(Silent(chunk, 0, kChunkSamples));
}

TEST(SpeakerStream, AJumpOfTheClockRestartsTheStreamThereAndKeepsTheTone) {
  SpeakerStream stream(kVolume);
  stream.Change(0, 880);
  for (int chunk = 0; chunk < 4; ++chunk) FillChunk(stream, chunk * kChunk_us);
  // Virtual time was tied anew a second later; the tone sounds on and the next change lands
  // where it belongs on the new timeline.
  constexpr std::int64_t kJump_us = 1'000'000;
  stream.Change(kJump_us + 2000, 0);
  const std::vector<std::int16_t> chunk = FillChunk(stream, kJump_us);
  const std::vector<std::int16_t> reference = Reference({{0, 880}, {2000, 0}}, kChunk_us);
  EXPECT_EQ(chunk, reference);
  EXPECT_FALSE(Silent(chunk, 0, 96));
}

TEST(SpeakerStream, ATuneOfNoLengthIsNotHeard) {
  SpeakerStream stream(kVolume);
  // A frame of the match starts the speed tone and stops it at the same virtual instant.
  for (std::uint64_t frame = 1; frame <= 5; ++frame) {
    stream.Change(frame * 2000, static_cast<std::uint16_t>(200 * frame));
    stream.Change(frame * 2000, 0);
  }
  const std::vector<std::int16_t> chunk = FillChunk(stream, 0);
  EXPECT_TRUE(Silent(chunk, 0, kChunkSamples));
}

}  // namespace
}  // namespace zoomling
