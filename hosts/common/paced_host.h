#pragma once
// A host that paces virtual time to the wall clock and shows the machine's picture as it goes.
// It sleeps while virtual time is ahead, waking for its events, for pictures whose turn comes and
// for blink phases; while the game computes it still serves its events and picture now and then.

#include <cstdint>
#include <optional>

#include "hosts/common/picture_schedule.h"
#include "hosts/common/wall_clock_pacer.h"
#include "shell/platform/host.h"

namespace zoomling {

class PacedHost : public Host {
 public:
  void AdvanceTo(Pc& pc) override;
  void ModeEntered(const Pc& pc) override;

 protected:
  // The machine starts at virtual time 0 now.
  PacedHost();

  // The tie of virtual time to the wall clock moved after a long lag.
  virtual void ClocksRetied() = 0;
  // Reads the host's events and presents the picture if it is due (PictureDue).
  virtual void Service(Pc& pc, std::int64_t wall_us) = 0;
  // Waits for the host's events, until wake_wall_us at the latest.
  virtual void WaitForEvents(Pc& pc, std::int64_t wall_us, std::int64_t wake_wall_us) = 0;
  virtual std::int64_t RefreshPeriod_us() const = 0;

  std::optional<PresentStep> PictureDue(const Pc& pc, std::int64_t wall_us);

  const WallClockPacer& pacer() const { return pacer_; }
  PictureSchedule& schedule() { return schedule_; }

 private:
  void SleepUntilCaughtUp(Pc& pc);
  void ServiceAt(Pc& pc, std::int64_t wall_us);

  WallClockPacer pacer_;
  PictureSchedule schedule_;
  std::int64_t last_service_wall_us_ = 0;
  std::uint64_t generation_when_last_asleep_ = 0;
};

}  // namespace zoomling
