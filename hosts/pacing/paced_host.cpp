#include "hosts/pacing/paced_host.h"

#include <algorithm>
#include <utility>

#include "shell/platform/pc.h"

namespace zoomling {
namespace {

// A game that computes without pausing still has its host's events read and its picture shown
// this often: well within a display refresh and the key-to-tone latency.
constexpr std::int64_t kBusyServiceInterval_us = 4000;
// The wall clock is read again at least once in this much virtual time, so that a machine
// computing faster than real time is still serviced on time.
constexpr std::int64_t kLongestUncheckedStretch_us = 1000;
// A keyboard or clock poll costs at most this on the slowest machine; a longer step of virtual
// time is a Delay or work.
constexpr std::uint64_t kLongestPollStep_us = 100;

std::int64_t SleepThreshold_us(bool only_waiting_for_keys) {
  return only_waiting_for_keys ? kIdleSleepThreshold_us : kSleepThreshold_us;
}

}  // namespace

PacedHost::PacedHost(std::function<std::int64_t()> wall_clock_us) : wall_clock_us_(std::move(wall_clock_us)) {
  pacer_.Start(0, wall_clock_us_());
}

void PacedHost::AdvanceTo(Pc& pc) {
  if (pc.now_us - last_seen_now_us_ > kLongestPollStep_us && only_polled_since_sleeping_) {
    only_polled_since_sleeping_ = false;
    next_clock_check_us_ = 0;
  }
  last_seen_now_us_ = pc.now_us;
  // A polling loop advances virtual time by microseconds a call; reading the wall clock at each
  // would cost more than the polls.
  if (pc.now_us < next_clock_check_us_ && pc.screen_generation == generation_at_clock_check_) return;
  std::int64_t wall_us = wall_clock_us_();
  if (pacer_.ForgetExcessLag(pc.now_us, wall_us)) ClocksRetied();
  bool only_waiting_for_keys = OnlyWaitingForKeys(pc);
  if (pacer_.ShouldSleep(pc.now_us, wall_us, SleepThreshold_us(only_waiting_for_keys))) {
    SleepUntilCaughtUp(pc, only_waiting_for_keys);
    generation_when_last_asleep_ = pc.screen_generation;
    only_polled_since_sleeping_ = true;
    sounded_since_sleeping_ = false;
    last_seen_now_us_ = pc.now_us;
    only_waiting_for_keys = OnlyWaitingForKeys(pc);
    wall_us = wall_clock_us_();
  } else if (wall_us - last_service_wall_us_ >= kBusyServiceInterval_us) {
    ServiceAt(pc, wall_us);
  }
  // Until virtual time has gone this far the host cannot need to sleep: the wall clock only moves
  // on, which lowers virtual time's lead.
  const std::int64_t lead_us = static_cast<std::int64_t>(pc.now_us) - pacer_.VirtualOf(wall_us);
  next_clock_check_us_ =
      pc.now_us + static_cast<std::uint64_t>(std::clamp<std::int64_t>(
                      SleepThreshold_us(only_waiting_for_keys) - lead_us, 0, kLongestUncheckedStretch_us));
  generation_at_clock_check_ = pc.screen_generation;
}

void PacedHost::ModeEntered(const Pc&) { schedule_.PictureChanged(); }

void PacedHost::SpeakerChanged(const Pc&) {
  sounded_since_sleeping_ = true;
  next_clock_check_us_ = 0;
}

std::optional<PresentStep> PacedHost::PictureDue(const Pc& pc, std::int64_t wall_us) {
  return schedule_.Due(pc, pacer_, wall_us, RefreshPeriod_us());
}

void PacedHost::RetieClocks(std::uint64_t now_us) {
  pacer_.Start(now_us, WallClock_us());
  last_seen_now_us_ = now_us;
  next_clock_check_us_ = 0;
  schedule_.RedrawNeeded();
  schedule_.PictureChanged();
  ClocksRetied();
}

void PacedHost::HeldStill(std::int64_t paused_us) {
  pacer_.Postpone(paused_us);
  ClocksRetied();
}

bool PacedHost::OnlyWaitingForKeys(const Pc& pc) const {
  return only_polled_since_sleeping_ && !sounded_since_sleeping_ && pc.speaker_hz == 0 &&
         pc.screen_generation == generation_when_last_asleep_;
}

void PacedHost::SleepUntilCaughtUp(Pc& pc, bool only_waiting_for_keys) {
  // The wait takes in the events; before it only the picture may be due.
  PresentIfDue(pc, wall_clock_us_());
  bool waited = false;
  for (;;) {
    const std::int64_t wall_us = wall_clock_us_();
    const std::int64_t caught_up_wall_us = pacer_.WallOf(pc.now_us);
    if (wall_us + ShortestWait_us() >= caught_up_wall_us) break;
    const std::int64_t wake_wall_us =
        std::min(caught_up_wall_us, schedule_.NextPictureWall_us(pc, pacer_, wall_us, RefreshPeriod_us()));
    const std::size_t keystrokes = pc.keyboard.keystrokes.size();
    WaitForEvents(pc, wall_us, wake_wall_us);
    waited = true;
    if (only_waiting_for_keys && pc.keyboard.keystrokes.size() > keystrokes) {
      // The game has the key now, as if it had waited for it in step with the wall clock.
      pacer_.Start(pc.now_us, wall_clock_us_());
      ClocksRetied();
      break;
    }
    PresentIfDue(pc, wall_clock_us_());
  }
  // A picture that took all of the sleep to show leaves the events still to be read.
  if (waited) {
    last_service_wall_us_ = wall_clock_us_();
  } else {
    ServiceAt(pc, wall_clock_us_());
  }
}

void PacedHost::ServiceAt(Pc& pc, std::int64_t wall_us) {
  last_service_wall_us_ = wall_us;
  Service(pc, wall_us);
}

}  // namespace zoomling
