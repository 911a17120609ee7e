#pragma once
// The speaker through a PulseAudio server, fed from the game's own thread: no audio thread and
// no periodic wake-ups.
//
// Before the host sleeps, the samples up to its wake-up and a margin are written: the game runs
// no code meanwhile, so they are right unless the game, once awake, changes the speaker; then the
// samples from that change to the end written are written again in place (the server rewinds
// what it has already mixed). So the server gets a write per speaker change and one per sleep,
// and the sound keeps a constant lag: virtual time v plays at its wall time plus
// kPlaybackDelay_us. A stream that is kept fed plays its samples at a steady pace, so stream
// sample n plays at a steady wall time, which the server's timing reports; changes are placed
// by it, steered a little at a time as the sound card's clock drifts, and placed anew when the
// stream ran dry (the host slept too long, the game lagged).
//
// After a second of silence the stream closes; the next tone opens a fresh one, which takes a
// few round trips to the server and the sink's latency.

#include <pulse/pulseaudio.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "hosts/window/pulse_library.h"
#include "hosts/window/speaker_write_ahead.h"
#include "hosts/window/window_audio.h"

namespace zoomling {

class PulseSpeaker {
 public:
  // Nothing, with the reason, when libpulse cannot be loaded or no server answers.
  static std::unique_ptr<PulseSpeaker> Connect(double volume, AudioObserver* observer, std::string& error);

  PulseSpeaker(const PulseSpeaker&) = delete;
  PulseSpeaker& operator=(const PulseSpeaker&) = delete;
  ~PulseSpeaker();

  void Play(std::int64_t wall_minus_virtual_us) { wall_minus_virtual_us_ = wall_minus_virtual_us; }
  void Change(std::uint64_t time_us, std::uint16_t requested_hz);
  // The host sleeps until wake_wall_us.
  void WriteAhead(std::int64_t wake_wall_us);
  // The host is awake at wall_us: the stream is topped up if a game that keeps computing is about
  // to outrun what was written.
  void Service(std::int64_t wall_us);
  // A stream that has had only silence to play for a while closes.
  void Advance(std::uint64_t now_us);

 private:
  PulseSpeaker(const PulseFunctions& pulse, double volume, AudioObserver* observer)
      : pulse_(pulse), volume_(volume), observer_(observer) {}

  template <typename Done>
  bool WaitFor(Done done, std::int64_t timeout_us);
  bool OpenStream();
  void CloseStream();
  // Sends what was written, reads what the server sent, and places the samples by its latest
  // timing. A stream or server gone closes the stream.
  void Refresh();
  // When stream sample 0 plays, by the server's timing; nothing until it plays.
  std::optional<std::int64_t> ReportedFirstSampleWall_us();
  std::int64_t StreamTime_us(std::uint64_t virtual_us) const;
  void Write(std::int64_t wall_us, std::int64_t written_to_wall_us);

  const PulseFunctions& pulse_;
  double volume_ = 1.0;
  AudioObserver* observer_ = nullptr;
  pa_mainloop* mainloop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;               // nullptr while closed
  std::optional<SpeakerWriteAhead> samples_;  // the open stream's
  bool server_lost_ = false;
  std::int64_t wall_minus_virtual_us_ = 0;
  std::int64_t placed_first_sample_wall_us_ = 0;  // changes are placed by this
  std::int64_t first_sample_wall_us_ = 0;         // as last reported
  std::int64_t timing_asked_wall_us_ = 0;
  std::uint16_t speaker_hz_ = 0;
  std::uint64_t silent_since_us_ = 0;
};

}  // namespace zoomling
