/*
 * Checks how a pacer ties virtual to wall time: Start pairs one instant of each, both then advance
 * microsecond for microsecond, and sleeping or dropping lag depends on the gap. Wall times are
 * passed in as arguments, so no test waits.
 */
#include "hosts/pacing/wall_clock_pacer.h"

#include <gtest/gtest.h>

#include "shell/platform/time_units.h"

namespace zoomling {
namespace {

constexpr std::int64_t kStartWall_us = 5'000'000;

TEST(WallClockPacer, SleepsOnlyOnceVirtualTimeIsWellAhead) {
  WallClockPacer pacer;
  pacer.Start(0, kStartWall_us);
  EXPECT_FALSE(pacer.ShouldSleep(kSleepThreshold_us - 100, kStartWall_us, kSleepThreshold_us));
  EXPECT_TRUE(pacer.ShouldSleep(kSleepThreshold_us, kStartWall_us, kSleepThreshold_us));
  // Virtual time is 50 ms in and the wall 10 ms: a lead of 40 ms.
  EXPECT_TRUE(pacer.ShouldSleep(50'000, kStartWall_us + 10'000, kSleepThreshold_us));
  EXPECT_EQ(pacer.WallOf(50'000), kStartWall_us + 50'000);
  // A lagging machine never sleeps.
  EXPECT_FALSE(pacer.ShouldSleep(50'000, kStartWall_us + 80'000, kSleepThreshold_us));
}

TEST(WallClockPacer, LagIsCaughtUpToALimit) {
  WallClockPacer pacer;
  pacer.Start(1000, kStartWall_us);
  // A lag of exactly kMaxLag_us is not excess, so the pairing from Start stands.
  EXPECT_FALSE(pacer.ForgetExcessLag(1000, kStartWall_us + kMaxLag_us));
  EXPECT_EQ(pacer.VirtualOf(kStartWall_us + kMaxLag_us), 1000 + kMaxLag_us);

  // An hour asleep: the game catches up only the last stretch, then runs at real time again.
  EXPECT_TRUE(pacer.ForgetExcessLag(2000, kStartWall_us + kMicrosecondsPerHour));
  EXPECT_EQ(pacer.VirtualOf(kStartWall_us + kMicrosecondsPerHour), 2000 + kMaxLag_us);
  // The lead now counts from the moved pairing: here it is -1, below exactly the threshold.
  EXPECT_FALSE(pacer.ShouldSleep(2000 + kMaxLag_us - 1, kStartWall_us + kMicrosecondsPerHour, kSleepThreshold_us));
  EXPECT_TRUE(pacer.ShouldSleep(2000 + kMaxLag_us + kSleepThreshold_us, kStartWall_us + kMicrosecondsPerHour,
                                kSleepThreshold_us));
}

}  // namespace
}  // namespace zoomling
