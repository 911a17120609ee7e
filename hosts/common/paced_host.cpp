/*
 * Keeps virtual time in step with the wall clock. Each AdvanceTo either sleeps until the wall
 * clock catches up, serving the host on every wake, or serves it at intervals while there is
 * nothing to sleep off. Both paths go through ServiceAt, whose time stamp spaces out the busy
 * services.
 */
#include "hosts/common/paced_host.h"

#include <algorithm>

#include "shell/platform/pc.h"

namespace zoomling {
namespace {

// A game that computes without pausing still has its host's events read this often.
constexpr std::int64_t kBusyServiceInterval_us = 1000;

}  // namespace

PacedHost::PacedHost() { pacer_.Start(0, WallClock_us()); }

void PacedHost::AdvanceTo(Pc& pc) {
  const std::int64_t wall_us = WallClock_us();
  if (pacer_.ForgetExcessLag(pc.now_us, wall_us)) ClocksRetied();
  const bool drew_since_sleeping = pc.screen_generation != generation_when_last_asleep_;
  if (pacer_.ShouldSleep(pc.now_us, wall_us, drew_since_sleeping ? kSleepThreshold_us : kIdleSleepThreshold_us)) {
    // Noted before sleeping, so a picture change during the sleep still counts as new on the next
    // call.
    generation_when_last_asleep_ = pc.screen_generation;
    SleepUntilCaughtUp(pc);
  } else if (wall_us - last_service_wall_us_ >= kBusyServiceInterval_us) {
    ServiceAt(pc, wall_us);
  }
}

void PacedHost::ModeEntered(const Pc&) { schedule_.PictureChanged(); }

std::optional<PresentStep> PacedHost::PictureDue(const Pc& pc, std::int64_t wall_us) {
  return schedule_.Due(pc, pacer_, wall_us, RefreshPeriod_us());
}

void PacedHost::SleepUntilCaughtUp(Pc& pc) {
  for (;;) {
    const std::int64_t wall_us = WallClock_us();
    // Serving comes before the test for being caught up, so even the shortest sleep serves the
    // host once.
    ServiceAt(pc, wall_us);
    const std::int64_t caught_up_wall_us = pacer_.WallOf(pc.now_us);
    if (wall_us >= caught_up_wall_us) return;
    const std::int64_t wake_wall_us =
        std::min(caught_up_wall_us, schedule_.NextPictureWall_us(pc, pacer_, wall_us, RefreshPeriod_us()));
    WaitForEvents(pc, wall_us, wake_wall_us);
  }
}

void PacedHost::ServiceAt(Pc& pc, std::int64_t wall_us) {
  last_service_wall_us_ = wall_us;
  Service(pc, wall_us);
}

}  // namespace zoomling
