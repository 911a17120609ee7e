#include "hosts/window/pulse_speaker.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "base/terminal_text.h"
#include "hosts/pacing/wall_clock_pacer.h"
#include "hosts/sound/speaker_renderer.h"
#include "shell/platform/time_units.h"

namespace zoomling {
namespace {

constexpr std::int64_t kConnectTimeout_us = kMicrosecondsPerSecond;
// A local server makes a stream within a millisecond; the game waits no longer than this for it.
constexpr std::int64_t kOpenTimeout_us = 100 * kMicrosecondsPerMillisecond;
// A sink takes a new stream up within its latency, a few milliseconds; a sink asleep for longer
// (a null sink alone) is not waited for.
constexpr std::int64_t kTakeUpTimeout_us = 30 * kMicrosecondsPerMillisecond;
// Written beyond the host's planned wake-up, for a wake-up that comes late.
constexpr std::int64_t kWriteAheadMargin_us = 30 * kMicrosecondsPerMillisecond;
// A host that does not sleep tops the stream up when what is written plays out within this.
constexpr std::int64_t kTopUpLead_us = 10 * kMicrosecondsPerMillisecond;
// The longest stretch written ahead; the server's buffer is sized for it.
constexpr std::int64_t kLongestWriteAhead_us = 2 * kMicrosecondsPerSecond;
// The sound card's clock drifts from the wall clock by a fraction of a millisecond a second at most.
constexpr std::int64_t kTimingInterval_us = kMicrosecondsPerSecond;
constexpr std::size_t kBytesPerSample = sizeof(std::int16_t);

std::uint32_t BytesOf(std::int64_t duration_us) {
  return static_cast<std::uint32_t>(SampleAt(duration_us) * static_cast<std::int64_t>(kBytesPerSample));
}

}  // namespace

std::unique_ptr<PulseSpeaker> PulseSpeaker::Connect(double volume, AudioObserver* observer, std::string& error) {
  const PulseFunctions* pulse = LoadPulse(error);
  if (pulse == nullptr) return nullptr;
  std::unique_ptr<PulseSpeaker> speaker(new PulseSpeaker(*pulse, volume, observer));
  speaker->mainloop_ = pulse->mainloop_new();
  if (speaker->mainloop_ == nullptr) {
    error = "no PulseAudio main loop";
    return nullptr;
  }
  speaker->context_ = pulse->context_new(pulse->mainloop_get_api(speaker->mainloop_), "Zoomling");
  if (speaker->context_ == nullptr) {
    error = "no PulseAudio context";
    return nullptr;
  }
  pa_context* context = speaker->context_;
  // A server is used when one runs; none is started for the game.
  if (pulse->context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
      !speaker->WaitFor(
          [&] {
            return !PA_CONTEXT_IS_GOOD(pulse->context_get_state(context)) ||
                   pulse->context_get_state(context) == PA_CONTEXT_READY;
          },
          kConnectTimeout_us) ||
      pulse->context_get_state(context) != PA_CONTEXT_READY) {
    const int code = pulse->context_errno(context);
    error = code != 0 ? pulse->strerror(code) : "the PulseAudio server does not answer";
    return nullptr;
  }
  return speaker;
}

PulseSpeaker::~PulseSpeaker() {
  if (stream_ != nullptr) CloseStream();
  if (context_ != nullptr) {
    pulse_.context_disconnect(context_);
    pulse_.context_unref(context_);
  }
  if (mainloop_ != nullptr) pulse_.mainloop_free(mainloop_);
}

template <typename Done>
bool PulseSpeaker::WaitFor(Done done, std::int64_t timeout_us) {
  const std::int64_t deadline_us = WallClock_us() + timeout_us;
  while (!done()) {
    const std::int64_t left_us = deadline_us - WallClock_us();
    if (left_us <= 0 || pulse_.mainloop_prepare(mainloop_, static_cast<int>(left_us)) < 0 ||
        pulse_.mainloop_poll(mainloop_) < 0 || pulse_.mainloop_dispatch(mainloop_) < 0) {
      return done();
    }
  }
  return true;
}

bool PulseSpeaker::OpenStream() {
  const pa_sample_spec spec{PA_SAMPLE_S16NE, kSampleRate_hz, 1};
  stream_ = pulse_.stream_new(context_, "Speaker", &spec, nullptr);
  if (stream_ == nullptr) return false;
  pa_buffer_attr attributes{};
  attributes.maxlength = static_cast<std::uint32_t>(-1);
  attributes.tlength = BytesOf(kLongestWriteAhead_us);
  attributes.prebuf = 0;  // a write plays at once, never waiting for more
  attributes.minreq = static_cast<std::uint32_t>(-1);
  attributes.fragsize = static_cast<std::uint32_t>(-1);
  // Timing reports are asked for once a second, and when the stream ran dry: one is enough to
  // place the samples while the stream plays on steadily.
  const auto flags = PA_STREAM_NOFLAGS;
  pa_stream* stream = stream_;
  const bool ready = pulse_.stream_connect_playback(stream, nullptr, &attributes, flags, nullptr, nullptr) >= 0 &&
                     WaitFor([&] { return pulse_.stream_get_state(stream) != PA_STREAM_CREATING; }, kOpenTimeout_us) &&
                     pulse_.stream_get_state(stream) == PA_STREAM_READY;
  if (!ready) {
    CloseStream();
    return false;
  }
  // The sink takes a new stream up at its next mix, within its latency; from then on the stream's
  // samples play at a steady pace, and the server's timing says when sample 0 does.
  const std::int64_t deadline_us = WallClock_us() + kTakeUpTimeout_us;
  for (;;) {
    const pa_timing_info* info = pulse_.stream_get_timing_info(stream);
    if ((info != nullptr && info->read_index > 0) || WallClock_us() >= deadline_us) break;
    pa_operation* timing = pulse_.stream_update_timing_info(stream, nullptr, nullptr);
    if (timing == nullptr) break;
    WaitFor([&] { return pulse_.operation_get_state(timing) != PA_OPERATION_RUNNING; }, deadline_us - WallClock_us());
    pulse_.operation_unref(timing);
  }
  // A sink that has not taken the stream up yet starts it where it has mixed up to.
  first_sample_wall_us_ = ReportedFirstSampleWall_us().value_or(WallClock_us());
  placed_first_sample_wall_us_ = first_sample_wall_us_;
  samples_.emplace(volume_);
  return true;
}

void PulseSpeaker::CloseStream() {
  pulse_.stream_disconnect(stream_);
  pulse_.stream_unref(stream_);
  stream_ = nullptr;
  samples_.reset();
  pulse_.mainloop_iterate(mainloop_, 0, nullptr);
}

void PulseSpeaker::Refresh() {
  // Sends what was written and reads what the server sent.
  pulse_.mainloop_iterate(mainloop_, 0, nullptr);
  if (!PA_CONTEXT_IS_GOOD(pulse_.context_get_state(context_))) {
    if (!server_lost_) WriteToStderr("window: the sound server went away; the game runs silent\n");
    server_lost_ = true;
  }
  if (server_lost_ || pulse_.stream_get_state(stream_) != PA_STREAM_READY) {
    CloseStream();
  } else if (const auto reported_us = ReportedFirstSampleWall_us()) {
    first_sample_wall_us_ = *reported_us;
    placed_first_sample_wall_us_ = SteerFirstSampleWall_us(placed_first_sample_wall_us_, *reported_us);
  }
}

std::optional<std::int64_t> PulseSpeaker::ReportedFirstSampleWall_us() {
  const pa_timing_info* info = pulse_.stream_get_timing_info(stream_);
  if (info == nullptr || info->read_index_corrupt != 0) return std::nullopt;
  // At the report's moment the sink had read up to the read index and mixed sink_usec beyond what
  // was playing. The moment is on the system clock, the host's wall clock is steady.
  const std::int64_t report_system_us = static_cast<std::int64_t>(info->timestamp.tv_sec) * kMicrosecondsPerSecond +
                                        static_cast<std::int64_t>(info->timestamp.tv_usec);
  const std::int64_t system_now_us =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  const std::int64_t report_wall_us = WallClock_us() - (system_now_us - report_system_us);
  const std::int64_t read_sample = info->read_index / static_cast<std::int64_t>(kBytesPerSample);
  return report_wall_us + static_cast<std::int64_t>(info->sink_usec) - TimeOfSample_us(read_sample);
}

std::int64_t PulseSpeaker::StreamTime_us(std::uint64_t virtual_us) const {
  return static_cast<std::int64_t>(virtual_us) + wall_minus_virtual_us_ + kPlaybackDelay_us -
         placed_first_sample_wall_us_;
}

void PulseSpeaker::Change(std::uint64_t time_us, std::uint16_t requested_hz) {
  if (requested_hz == 0 && speaker_hz_ != 0) silent_since_us_ = time_us;
  speaker_hz_ = requested_hz;
  // A stream that cannot be had leaves the game silent until the next tone tries again.
  if (requested_hz != 0 && stream_ == nullptr && !server_lost_) OpenStream();
  if (stream_ == nullptr) return;
  samples_->Change(StreamTime_us(time_us), requested_hz);
  const std::int64_t wall_us = WallClock_us();
  Write(wall_us, wall_us + kWriteAheadMargin_us);
}

void PulseSpeaker::WriteAhead(std::int64_t wake_wall_us) {
  if (stream_ == nullptr) return;
  const std::int64_t wall_us = WallClock_us();
  Write(wall_us, std::min(wake_wall_us, wall_us + kLongestWriteAhead_us) + kWriteAheadMargin_us);
}

void PulseSpeaker::Service(std::int64_t wall_us) {
  if (stream_ != nullptr &&
      first_sample_wall_us_ + TimeOfSample_us(samples_->written_end()) < wall_us + kTopUpLead_us) {
    Write(wall_us, wall_us + kWriteAheadMargin_us);
  }
}

void PulseSpeaker::Advance(std::uint64_t now_us) {
  if (stream_ != nullptr && speaker_hz_ == 0 && now_us >= silent_since_us_ + kSilenceBeforeClosing_us) {
    CloseStream();
  }
}

void PulseSpeaker::Write(std::int64_t wall_us, std::int64_t written_to_wall_us) {
  const std::int64_t written_end = samples_->written_end();
  const SampleWrite write =
      samples_->Write(SampleAt(wall_us - first_sample_wall_us_), SampleAt(written_to_wall_us - first_sample_wall_us_));
  if (write.samples.empty()) return;
  if (pulse_.stream_write(stream_, write.samples.data(), write.samples.size_bytes(), nullptr,
                          write.first_sample * static_cast<std::int64_t>(kBytesPerSample), PA_SEEK_ABSOLUTE) < 0) {
    CloseStream();
    return;
  }
  if (observer_ != nullptr) {
    const std::int64_t first_offset_us = TimeOfSample_us(write.first_sample);
    observer_->Delivered(wall_us,
                         placed_first_sample_wall_us_ + first_offset_us - kPlaybackDelay_us - wall_minus_virtual_us_,
                         write.samples.size(), wall_minus_virtual_us_, first_sample_wall_us_ + first_offset_us);
  }
  // A stream that ran dry paused its samples' pace: its timing is asked for anew.
  if (write.first_sample > written_end || wall_us >= timing_asked_wall_us_ + kTimingInterval_us) {
    if (pa_operation* timing = pulse_.stream_update_timing_info(stream_, nullptr, nullptr)) {
      pulse_.operation_unref(timing);
    }
    timing_asked_wall_us_ = wall_us;
  }
  Refresh();
}

}  // namespace zoomling
