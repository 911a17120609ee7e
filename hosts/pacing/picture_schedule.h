#pragma once
// When a host shows the machine's picture, and which moment of it. A changed picture is shown at
// most once a refresh, as the frame buffer holds it at that moment: a picture the machine is still
// drawing shows half drawn, as on a real display. The text screen's blink phases change it too.

#include <cstdint>
#include <optional>

#include "hosts/pacing/wall_clock_pacer.h"
#include "shell/platform/pc.h"
#include "shell/platform/screen_image.h"

namespace zoomling {

struct PresentStep {
  bool compose = false;        // the machine's picture changed: compose it anew
  std::uint64_t shown_us = 0;  // the virtual moment to compose
  bool redraw = false;         // the host's output lost all of its picture
};

class PictureSchedule {
 public:
  // A mode was entered.
  void PictureChanged() { picture_changed_ = true; }
  // The output lost its picture (uncovered, resized).
  void RedrawNeeded() { redraw_needed_ = true; }

  // What to present now, if anything; it counts as presented.
  std::optional<PresentStep> Due(const Pc& pc, const WallClockPacer& pacer, std::int64_t wall_us,
                                 std::int64_t refresh_period_us);

  // When a sleeping host must wake for the picture: a change held back by the refresh rate, or
  // the next blink phase of the text screen; else when virtual time is caught up.
  std::int64_t NextPictureWall_us(const Pc& pc, const WallClockPacer& pacer, std::int64_t wall_us,
                                  std::int64_t refresh_period_us) const;

  // The virtual moment on the screen now: inside a long Delay the wall clock is still before the
  // end of it.
  static std::uint64_t ShownTime_us(const Pc& pc, const WallClockPacer& pacer, std::int64_t wall_us);

 private:
  std::uint64_t shown_generation_ = 0;
  std::uint64_t shown_blink_step_ = 0;
  bool picture_changed_ = true;
  bool redraw_needed_ = false;
  std::int64_t last_present_wall_us_ = 0;
};

// The text screen as a host last showed it. A blink phase changes a few cells of it, and only
// those are composed again.
class TextPicture {
 public:
  const RgbImage& At(const Pc& pc, std::uint64_t shown_us);

 private:
  RgbImage image_;  // of the generation below
  std::optional<std::uint64_t> generation_;
};

}  // namespace zoomling
