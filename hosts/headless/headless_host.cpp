#include "hosts/headless/headless_host.h"

#include <algorithm>

#include "base/terminal_text.h"
#include "shell/platform/exit_status.h"
#include "shell/platform/pc.h"
#include "shell/platform/program_exit.h"
#include "shell/platform/time_units.h"

namespace zoomling {
namespace {
// Sound is rendered and written a second at a time, however long a tone lasts.
constexpr std::uint64_t kSoundStretch_us = kMicrosecondsPerSecond;
// The WAV is written at a fixed level: the speaker at full volume.
constexpr double kRecordingVolume = 1.0;
// A stop request is looked for at least this often in virtual time: well under a millisecond of
// the wall clock on every machine.
constexpr std::uint64_t kStopCheckInterval_us = 10 * kMicrosecondsPerMillisecond;

}  // namespace

HeadlessHost::HeadlessHost(HeadlessSettings settings)
    : settings_(std::move(settings)), player_(std::move(settings_.script), "headless"), renderer_(kRecordingVolume) {
  stop_requested_ = settings_.stop_requested != nullptr ? settings_.stop_requested : &never_stopped_;
  limit_us_ = settings_.time_limit_ms * kMicrosecondsPerMillisecond;
  if (!settings_.trace_path.empty() && !trace_.Create(settings_.trace_path)) {
    throw EnvironmentError("ZOOMLING_TRACE=" + ForTerminal(settings_.trace_path) +
                           ": cannot write it: " + trace_.error());
  }
  if (!settings_.wav_path.empty()) {
    if (!wav_.Create(settings_.wav_path, kSampleRate_hz)) {
      throw EnvironmentError("ZOOMLING_WAV=" + ForTerminal(settings_.wav_path) + ": cannot write it: " + wav_.error());
    }
    recording_wav_ = true;
  }
  if (!settings_.video_path.empty()) {
    video_ = std::make_unique<VideoRecorder>(settings_.video_path, settings_.video_height, kSampleRate_hz,
                                             settings_.video_from_us, settings_.video_to_us);
  }
  recording_sound_ = recording_wav_ || video_;
  if (recording_sound_) samples_.reserve(static_cast<std::size_t>(kSampleRate_hz));
  UpdateNextEvent();
}

void HeadlessHost::UpdateNextEvent() {
  next_event_us_ = std::min(player_.next_time_us(), limit_us_ + 1);
  if (video_) next_event_us_ = std::min(next_event_us_, video_->next_frame_us());
}

void HeadlessHost::AdvanceTo(Pc& pc) {
  if (stop_requested_->exchange(false)) throw ProgramExit{0};
  if (pc.now_us >= next_event_us_) {
    // A quit or the limit inside this step ends the run at its own time: the pictures and the
    // sound of the video stop there, so they are caught up only after the script has had its turn.
    player_.PlayUntil(pc, std::min(pc.now_us, limit_us_));
    if (pc.now_us > limit_us_) {
      SayOnStderr("headless: virtual time passed the limit of ", settings_.time_limit_ms, " ms (ZOOMLING_LIMIT_MS)");
      throw ProgramExit{.exit_status = kTimeLimitStatus, .at_us = limit_us_};
    }
    if (video_ && pc.now_us >= video_->next_frame_us()) {
      // The sound keeps pace with the pictures, so the file interleaves them as it goes.
      RenderSoundUntil(pc.now_us);
      video_->CatchUp(pc);
    }
    UpdateNextEvent();
  }
  pc.host_idle_until_us = std::min(next_event_us_, pc.now_us + kStopCheckInterval_us);
}

bool HeadlessHost::KeystrokesMayArrive(const Pc&) {
  // While any command is still to come the wait goes on: its keystrokes, pictures or quit are part
  // of the run the script asks for.
  script_exhausted_ = player_.used_up();
  return !script_exhausted_;
}

void HeadlessHost::RenderSoundUntil(std::uint64_t time_us) {
  if (!recording_sound_) return;
  std::uint64_t rendered_us = renderer_.rendered_samples() * kMicrosecondsPerSecond / kSampleRate_hz;
  while (rendered_us < time_us) {
    rendered_us = std::min(time_us, rendered_us + kSoundStretch_us);
    samples_.clear();
    renderer_.RenderUntil(rendered_us, samples_);
    if (recording_wav_) wav_.Append(samples_);
    if (video_) video_->AddSamples(samples_);
  }
}

void HeadlessHost::SpeakerChanged(const Pc& pc) {
  trace_.SpeakerChanged(pc);
  RenderSoundUntil(pc.now_us);
  if (recording_sound_) renderer_.Change(pc.now_us, pc.speaker_hz);
}

void HeadlessHost::ModeEntered(const Pc& pc) { trace_.ModeEntered(pc); }

void HeadlessHost::KeyRead(const Pc& pc, std::uint8_t code) { trace_.KeyRead(pc, code); }

int HeadlessHost::Finish(const Pc& pc, int exit_status) {
  if (finished_) return exit_status;
  finished_ = true;
  if (exit_status == kNoKeystrokeCanArriveStatus && script_exhausted_) {
    SayOnStderr("headless: script exhausted while waiting for a key at ", Milliseconds(pc.now_us), " ms");
  }
  bool output_lost = player_.output_lost();
  if (!trace_.Exit(pc, exit_status)) {
    SayOnStderr("headless: cannot write the trace ", ForTerminal(settings_.trace_path), ": ", trace_.error());
    output_lost = true;
  }
  if (recording_sound_) RenderSoundUntil(pc.now_us);
  if (video_) {
    if (!video_->Finish(pc)) output_lost = true;
    video_.reset();
  }
  if (recording_wav_) {
    if (wav_.full()) SayOnStderr("headless: the sound was longer than a WAV can hold; its end is cut off");
    if (!wav_.Finish()) {
      SayOnStderr("headless: cannot write the sound ", ForTerminal(settings_.wav_path), ": ", wav_.error());
      output_lost = true;
    }
  }
  if (!output_lost) return exit_status;
  SayOnStderr("headless: an output was lost; the run ends with status ", kOutputLostStatus);
  return kOutputLostStatus;
}

}  // namespace zoomling
