#pragma once
// A host that paces virtual time to the wall clock and shows the machine's picture as it goes.
// It sleeps while virtual time is ahead, waking for its events, for pictures whose turn comes and
// for blink phases; while the game computes it still serves its events and picture now and then.
//
// A game that only waits for a key (it polls, draws nothing and is silent) may run further ahead,
// so that the host wakes seldom; a keystroke arriving then is taken at once, the tie of virtual
// time to the wall clock moving by the lead, which nothing seen or heard depended on.

#include <cstdint>
#include <functional>
#include <optional>

#include "hosts/pacing/picture_schedule.h"
#include "hosts/pacing/wall_clock_pacer.h"
#include "shell/platform/host.h"

namespace zoomling {

class PacedHost : public Host {
 public:
  void AdvanceTo(Pc& pc) override;
  void ModeEntered(const Pc& pc) override;
  void SpeakerChanged(const Pc& pc) override;

 protected:
  // The machine starts at virtual time 0 now. Every reading of the wall clock comes from
  // wall_clock_us; the host sleeps only in WaitForEvents.
  explicit PacedHost(std::function<std::int64_t()> wall_clock_us = WallClock_us);

  // The tie of virtual time to the wall clock moved (pacer().wall_minus_virtual_us()).
  virtual void ClocksRetied() = 0;
  // Reads the host's events and presents the picture if it is due.
  virtual void Service(Pc& pc, std::int64_t wall_us) = 0;
  // Waits for the host's events, until wake_wall_us at the latest, and takes in those that came.
  virtual void WaitForEvents(Pc& pc, std::int64_t wall_us, std::int64_t wake_wall_us) = 0;
  // Presents the picture if it is due (PictureDue).
  virtual void PresentIfDue(Pc& pc, std::int64_t wall_us) = 0;
  virtual std::int64_t RefreshPeriod_us() const = 0;
  // A wait for virtual time shorter than this costs the host more than running that far ahead:
  // the game goes on at once.
  virtual std::int64_t ShortestWait_us() const { return 0; }

  std::optional<PresentStep> PictureDue(const Pc& pc, std::int64_t wall_us);
  // Virtual time now_us happens now: after the host held the machine still, or (at 0) for a
  // machine started afresh.
  void RetieClocks(std::uint64_t now_us);

  // The host held the game still for paused_us of wall time (a hidden page): virtual time goes on
  // from where it stood, nothing skipped and nothing to catch up.
  void HeldStill(std::int64_t paused_us);

  const WallClockPacer& pacer() const { return pacer_; }
  PictureSchedule& schedule() { return schedule_; }

 private:
  // Since the host last slept the game has only polled, drawn nothing and made no sound.
  bool OnlyWaitingForKeys(const Pc& pc) const;
  void SleepUntilCaughtUp(Pc& pc, bool only_waiting_for_keys);
  void ServiceAt(Pc& pc, std::int64_t wall_us);

  std::function<std::int64_t()> wall_clock_us_;
  WallClockPacer pacer_;
  PictureSchedule schedule_;
  std::int64_t last_service_wall_us_ = 0;
  std::uint64_t generation_when_last_asleep_ = 0;
  bool only_polled_since_sleeping_ = true;
  bool sounded_since_sleeping_ = false;
  std::uint64_t last_seen_now_us_ = 0;
  // The wall clock need not be read again before virtual time next_clock_check_us_, unless the
  // game draws (its screen generation moves) or stops only polling.
  std::uint64_t next_clock_check_us_ = 0;
  std::uint64_t generation_at_clock_check_ = 0;
};

}  // namespace zoomling
