/*
 * Checks the speaker's write-ahead arithmetic and stream against a plain rendering of the same
 * tone changes. The first tests pin the pure functions: time to sample, stream start steering and
 * write planning. The later ones feed a SpeakerWriteAhead's writes into a simulated server buffer
 * and compare it with what one SpeakerRenderer produces in a single pass. Each change has to reach
 * the stream before the Write that is meant to carry it.
 */
#include "hosts/window/speaker_write_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace zoomling {
namespace {

constexpr double kWriteAheadVolume = 0.5;

using Timeline = std::vector<std::pair<std::int64_t, std::uint16_t>>;

// Queues every change before rendering once up to end_sample, so no write boundary can influence
// the expected samples.
std::vector<std::int16_t> Reference(const Timeline& changes, std::int64_t end_sample) {
  SpeakerRenderer renderer(kWriteAheadVolume);
  for (const auto& [time_us, hz] : changes) renderer.Change(static_cast<std::uint64_t>(time_us), hz);
  std::vector<std::int16_t> samples;
  renderer.RenderUntil(static_cast<std::uint64_t>(TimeOfSample_us(end_sample)), samples);
  return samples;
}

// A sound server's buffer: a write replaces what lies under it and keeps what lies beyond.
struct ServerBuffer {
  std::vector<std::int16_t> samples;
  // Needs a first_sample of zero or more, since the cast would turn a negative one into a huge
  // size. A write that starts beyond the current end leaves zeros in the gap.
  void Take(const SampleWrite& write) {
    const auto end = static_cast<std::size_t>(write.first_sample) + write.samples.size();
    if (samples.size() < end) samples.resize(end);
    std::copy(write.samples.begin(), write.samples.end(), samples.begin() + write.first_sample);
  }
};

TEST(SpeakerWriteAhead, SampleTimesRoundTrip) {
  struct Case {
    std::int64_t time_us, first_sample_at_or_after;
  };
  // At 48 samples per millisecond the result rounds up: 20 us is 0.96 of a sample and gives 1, 21
  // us is 1.008 and gives 2. Negative times round the same way, so -21 us (-1.008) gives -1.
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{20, 1}, Case{21, 2}, Case{125, 6}, Case{126, 7},
                        Case{1'000'000, 48'000}, Case{-20, 0}, Case{-21, -1}}) {
    EXPECT_EQ(SampleAt(c.time_us), c.first_sample_at_or_after) << c.time_us;
  }
  // The round trip holds only if sample times are rounded down: sample 1 lies at 20.83 us, and a
  // time of 21 us would already map to sample 2.
  for (std::int64_t sample = -50; sample < 5000; ++sample) {
    ASSERT_EQ(SampleAt(TimeOfSample_us(sample)), sample) << sample;
  }
}

TEST(SpeakerWriteAhead, StreamStartIsSteeredLikeTheCallbackStream) {
  struct Case {
    std::int64_t placed_us, reported_us, steered_us;
  };
  // A report up to 1000 us away leaves the start alone, one up to 2000 us away moves it by 125 us
  // towards the report, and a larger gap adopts the report: 7000 gives 5125, but 7001 gives 7001.
  for (const Case& c :
       {Case{5000, 5000, 5000}, Case{5000, 6000, 5000}, Case{5000, 4000, 5000}, Case{5000, 6001, 5125},
        Case{5000, 3999, 4875}, Case{5000, 7000, 5125}, Case{5000, 7001, 7001}, Case{5000, -90000, -90000}}) {
    EXPECT_EQ(SteerFirstSampleWall_us(c.placed_us, c.reported_us), c.steered_us)
        << c.placed_us << " reported " << c.reported_us;
  }
}

TEST(SpeakerWriteAhead, WritesStartAtTheFirstChangedSampleAndCoverTheWholeTail) {
  struct Case {
    const char* what;
    std::int64_t written_end;
    std::optional<std::int64_t> first_changed;
    std::int64_t sounding, wanted_end;
    std::int64_t from, end;
  };
  const Case cases[] = {
      {"a top-up goes on from the written end", 1000, std::nullopt, 200, 3000, 1000, 3000},
      {"a change rewrites from its sample", 3000, 1500, 1200, 2000, 1500, 3000},
      {"a rewrite reaches further when wanted", 3000, 1500, 1200, 4000, 1500, 4000},
      {"what has sounded is not written again", 3000, 1500, 1800, 2000, 1800, 3000},
      {"after an underrun, writing resumes at the sounding sample", 1000, std::nullopt, 2500, 4000, 2500, 4000},
      {"nothing to write when all is written", 3000, std::nullopt, 1000, 2000, 3000, 3000},
  };
  for (const Case& c : cases) {
    const WriteSpan span = PlanWrite(c.written_end, c.first_changed, c.sounding, c.wanted_end);
    EXPECT_EQ(span.from, c.from) << c.what;
    EXPECT_EQ(span.end, c.end) << c.what;
  }
}

// A game paced in steps: before each sleep the host writes ahead past its wake-up, and changes
// come inside what was written. The server ends up with the timeline rendered in one go.
TEST(SpeakerWriteAhead, RewritesOfAWriteAheadGiveTheTimelineSampleForSample) {
  const Timeline timeline = {{3000, 440},   {11'000, 0}, {11'000, 880},   {17'333, 1000}, {24'010, 0},
                             {40'000, 300}, {40'007, 0}, {52'500, 20000}, {60'000, 0}};
  SpeakerWriteAhead stream(kWriteAheadVolume);
  ServerBuffer server;
  std::size_t next_change = 0;
  std::size_t rewrites = 0;
  for (std::int64_t now_us = 0; now_us < 100'000; now_us += 1700) {
    for (; next_change < timeline.size() && timeline[next_change].first <= now_us; ++next_change) {
      const auto [time_us, hz] = timeline[next_change];
      const std::int64_t end_before = stream.written_end();
      stream.Change(time_us, hz);
      // A wanted end of 0 asks for nothing new, so a rewrite stops at the old written end. The
      // sounding sample lies 2 ms before the change and therefore cannot cut its start off.
      const SampleWrite write = stream.Write(SampleAt(time_us - 2000), 0);
      if (SampleAt(time_us) < end_before) {
        ++rewrites;
        EXPECT_EQ(write.first_sample, SampleAt(time_us)) << time_us;
        EXPECT_EQ(write.first_sample + static_cast<std::int64_t>(write.samples.size()), end_before) << time_us;
      }
      server.Take(write);
    }
    // Sleeps of 1.7 ms, written 10 ms beyond.
    server.Take(stream.Write(SampleAt(now_us - 2000), SampleAt(now_us + 11'700)));
  }
  // Guards against a run in which the changes miss the written stretch and the rewrite checks
  // above are skipped.
  EXPECT_GE(rewrites, 5U);
  const std::vector<std::int16_t> reference = Reference(timeline, stream.written_end());
  ASSERT_EQ(server.samples.size(), reference.size());
  EXPECT_EQ(server.samples, reference);
}

// The host overslept what was written: the samples it missed are gone, the rest is on time.
TEST(SpeakerWriteAhead, AfterAnUnderrunTheTimelineGoesOnWhereItStands) {
  const Timeline timeline = {{1000, 440}, {30'000, 0}};
  SpeakerWriteAhead stream(kWriteAheadVolume);
  ServerBuffer server;
  stream.Change(1000, 440);
  server.Take(stream.Write(0, SampleAt(5000)));
  // Samples 0 to 239 were written, but 720 is already sounding, so this write skips 240 to 719.
  const SampleWrite late = stream.Write(SampleAt(15'000), SampleAt(25'000));
  EXPECT_EQ(late.first_sample, SampleAt(15'000));
  server.Take(late);
  stream.Change(30'000, 0);
  server.Take(stream.Write(SampleAt(24'000), SampleAt(40'000)));
  const std::vector<std::int16_t> reference = Reference(timeline, SampleAt(40'000));
  ASSERT_EQ(server.samples.size(), reference.size());
  // Only the stretches before sample 240 and from 720 on are compared, as the server holds zeros
  // between them.
  EXPECT_TRUE(std::equal(reference.begin(), reference.begin() + SampleAt(5000), server.samples.begin()));
  EXPECT_TRUE(
      std::equal(reference.begin() + SampleAt(15'000), reference.end(), server.samples.begin() + SampleAt(15'000)));
}

}  // namespace
}  // namespace zoomling
