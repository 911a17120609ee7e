#include "hosts/libretro/core_host.h"

#include <algorithm>
#include <utility>

#include "hosts/pacing/display_refresh.h"
#include "shell/platform/display_timing.h"
#include "shell/platform/pc.h"
#include "shell/platform/program_exit.h"

namespace zoomling {
namespace {
// The core scales the sound to the player's volume itself, so that a change takes at once.
constexpr double kFullScale = 1.0;
}  // namespace

CoreHost::CoreHost(std::function<void()> suspend, std::optional<SessionRecording> replay)
    : suspend_(std::move(suspend)), renderer_(kFullScale), replay_(std::move(replay)) {
  if (replay_ && replay_->frames == 0) EndReplay();
}

void CoreHost::OfferKeystroke(Keystroke keystroke) {
  keystrokes_.push_back({pc_->now_us, keystroke});
  pc_->EnterKeystroke(keystroke);
}

void CoreHost::OfferReplayedKeystrokes(Pc& pc) {
  const std::vector<RecordedKeystroke>& recorded = replay_->keystrokes;
  while (next_replayed_ < recorded.size() && recorded[next_replayed_].time_us <= pc.now_us) {
    keystrokes_.push_back(recorded[next_replayed_]);
    pc.EnterKeystroke(recorded[next_replayed_++].keystroke);
  }
}

// The sound from here on is what a renderer that heard every change would give: one at rest
// since the speaker last fell silent for long enough, which then hears the changes after that.
void CoreHost::EndReplay() {
  renderer_ = SpeakerRenderer(kFullScale);
  renderer_.StartAtRest(rest_from_us_);
  for (const auto& [time_us, requested_hz] : unrested_changes_) renderer_.Change(time_us, requested_hz);
  std::vector<std::int16_t> unheard;
  renderer_.RenderUntil(frame_us_, unheard);
  unrested_changes_.clear();
  replay_.reset();
}

void CoreHost::AdvanceTo(Pc& pc) {
  pc_ = &pc;
  if (stop_requested_) throw ProgramExit{0};
  if (replay_) OfferReplayedKeystrokes(pc);
  // A keystroke that the live session offered at a frame entered the buffer at the virtual time
  // the game stood at then: the first step at or past the frame's moment.
  while (pc.now_us >= next_frame_us_) {
    frame_us_ = next_frame_us_;
    ++frames_;
    next_frame_ticks_ += kVideoTicksPerSecond / RefreshRate_hz(pc.video);
    next_frame_us_ = MicrosecondsOf(next_frame_ticks_);
    if (replay_) {
      if (frames_ < replay_->frames) continue;
      EndReplay();
    }
    suspend_();
    if (stop_requested_) throw ProgramExit{0};
  }
  pc.host_idle_until_us = next_frame_us_;
  if (replay_ && next_replayed_ < replay_->keystrokes.size()) {
    pc.host_idle_until_us = std::min(pc.host_idle_until_us, replay_->keystrokes[next_replayed_].time_us);
  }
}

void CoreHost::SpeakerChanged(const Pc& pc) {
  if (!replay_) {
    renderer_.Change(pc.now_us, pc.speaker_hz);
    return;
  }
  if (!unrested_changes_.empty() && unrested_changes_.back().second == 0 &&
      pc.now_us >= unrested_changes_.back().first + kSpeakerRestAfterStop_us) {
    rest_from_us_ = unrested_changes_.back().first + kSpeakerRestAfterStop_us;
    unrested_changes_.clear();
  }
  unrested_changes_.emplace_back(pc.now_us, pc.speaker_hz);
}

int CoreHost::Finish(const Pc&, int exit_status) {
  pc_ = nullptr;
  return exit_status;
}

}  // namespace zoomling
