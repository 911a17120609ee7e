/*
 * Decides when a host presents the picture and which virtual moment it shows. Due compares the
 * screen generation and blink step with those last presented and latches a difference until a
 * refresh period has passed. NextPictureWall_us reads that latch but does not set it, so a new
 * generation counts there only after a Due call.
 */
#include "hosts/pacing/picture_schedule.h"

#include <algorithm>

#include "shell/platform/display_timing.h"
#include "shell/platform/time_units.h"

namespace zoomling {
namespace {

std::uint64_t BlinkStep(const Pc& pc, std::uint64_t shown_us) {
  // A constant step in graphics mode means that passing time alone never marks the picture
  // changed.
  return pc.video.graphics_mode ? 0 : TextBlinkStepAt(shown_us);
}

}  // namespace

std::uint64_t PictureSchedule::ShownTime_us(const Pc& pc, const WallClockPacer& pacer, std::int64_t wall_us) {
  // Never past what the machine has computed: at now_us 5000, a wall time that maps to 7000 shows
  // 5000.
  return static_cast<std::uint64_t>(
      std::clamp<std::int64_t>(pacer.VirtualOf(wall_us), 0, static_cast<std::int64_t>(pc.now_us)));
}

std::optional<PresentStep> PictureSchedule::Due(const Pc& pc, const WallClockPacer& pacer, std::int64_t wall_us,
                                                std::int64_t refresh_period_us) {
  const std::uint64_t shown_us = ShownTime_us(pc, pacer, wall_us);
  const std::uint64_t blink_step = BlinkStep(pc, shown_us);
  if (pc.screen_generation != shown_generation_ || blink_step != shown_blink_step_) picture_changed_ = true;
  if (!picture_changed_ && !redraw_needed_) return std::nullopt;
  // Returning here leaves both flags set, so a later call still presents the change.
  if (wall_us - last_present_wall_us_ < refresh_period_us) return std::nullopt;
  const PresentStep step{.compose = picture_changed_, .shown_us = shown_us, .redraw = redraw_needed_};
  if (picture_changed_) {
    shown_generation_ = pc.screen_generation;
    shown_blink_step_ = blink_step;
    picture_changed_ = false;
  }
  redraw_needed_ = false;
  last_present_wall_us_ = wall_us;
  return step;
}

std::int64_t PictureSchedule::NextPictureWall_us(const Pc& pc, const WallClockPacer& pacer, std::int64_t wall_us,
                                                 std::int64_t refresh_period_us) const {
  std::int64_t wake_wall_us = pacer.WallOf(pc.now_us);
  if (picture_changed_ || redraw_needed_) {
    wake_wall_us = std::min(wake_wall_us, last_present_wall_us_ + refresh_period_us);
  }
  if (!pc.video.graphics_mode) {
    const std::uint64_t next_step_us = TextBlinkStepStart_us(TextBlinkStepAt(ShownTime_us(pc, pacer, wall_us)) + 1);
    wake_wall_us = std::min(wake_wall_us, pacer.WallOf(next_step_us));
  }
  return wake_wall_us;
}

const RgbImage& TextPicture::At(const Pc& pc, std::uint64_t shown_us) {
  // No generation yet means image_ was never composed, so the first call composes it whole.
  if (!generation_ || *generation_ != pc.screen_generation) {
    image_ = ComposeScreen(pc, shown_us);
    generation_ = pc.screen_generation;
  } else {
    RecomposeBlinkingCells(pc.text, shown_us, image_);
  }
  return image_;
}

}  // namespace zoomling
