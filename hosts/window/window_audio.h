#pragma once
// The speaker through an SDL audio device.
//
// The device's own thread pulls the samples (an audio callback): it renders the speaker's
// timeline at the virtual time that the wall clock has reached, a fixed delay behind it. The
// game is paced to within a millisecond or two of the wall clock, so by the time the device
// asks for a stretch of the timeline the game has already made every change inside it, and the
// changes sound sample-accurately; the main thread never has to wake to feed the device.

#include <SDL_audio.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "hosts/window/window_speaker_stream.h"

namespace zoomling {

// The timeline is played this far behind the wall clock, more than a buffer plus the game's
// pacing slack, so a stretch is asked for only once the game has lived through it.
inline constexpr std::int64_t kPlaybackDelay_us = 7000;

class WindowAudio {
 public:
  // Nothing, after one line on stderr, when no audio device opens.
  static std::unique_ptr<WindowAudio> Open(double volume);

  WindowAudio(const WindowAudio&) = delete;
  WindowAudio& operator=(const WindowAudio&) = delete;
  ~WindowAudio();

  // Starts playing, with virtual time tied to the wall clock as given; again when the tie moves.
  void Play(std::int64_t wall_minus_virtual_us);
  void Change(std::uint64_t time_us, std::uint16_t requested_hz);

 private:
  explicit WindowAudio(double volume) : stream_(volume) {}
  static void SDLCALL FillCallback(void* audio, Uint8* bytes, int length_bytes);

  SDL_AudioDeviceID device_ = 0;
  SpeakerStream stream_;
  std::atomic<std::int64_t> wall_minus_virtual_us_{0};
};

}  // namespace zoomling
