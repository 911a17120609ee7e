#pragma once
// The speaker: through a PulseAudio server when one answers (pulse_speaker.h), written from the
// game's own thread; else through an SDL audio device.
//
// An SDL device's own thread pulls the samples (an audio callback): it renders the speaker's
// timeline at the virtual time that the wall clock has reached, a fixed delay behind it. The
// game is paced close to the wall clock, so by the time the device asks for a stretch of the
// timeline the game has already made every change inside it, and the changes sound
// sample-accurately; the main thread never has to wake to feed the device.
//
// An open device costs its sound server's wake-ups every buffer, paused or not; so once the
// speaker has been silent for a while the device is closed, and the next tone opens a fresh one,
// which starts within the playback delay.
//
// SDL_AUDIODRIVER unset or "pulseaudio" tries the server first; any other driver is SDL's.

#include <SDL_audio.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "hosts/sound/speaker_stream.h"

namespace zoomling {

// The timeline is played this far behind the wall clock, more than a buffer plus the game's
// pacing slack, so a stretch is asked for only once the game has lived through it. A fresh
// device asks for its first buffer within it too.
inline constexpr std::int64_t kPlaybackDelay_us = 7000;
// Silences shorter than this (the pauses of a match, between the notes of a tune) keep the
// device or stream open; opening one again costs some of the game's time.
inline constexpr std::uint64_t kSilenceBeforeClosing_us = 1'000'000;

// Watches what the sound server is handed, to measure the sound's lag (the benchmarks do). Called
// on the device's thread for SDL, on the game's for PulseAudio.
class AudioObserver {
 public:
  virtual ~AudioObserver() = default;
  // Samples that render the timeline from virtual time first_us left for the server at wall_us,
  // virtual time being tied to the wall clock as given; the first of them is to play at
  // plays_wall_us (for SDL: as it leaves the callback, the server's own delay unknown).
  virtual void Delivered(std::int64_t wall_us, std::int64_t first_us, std::size_t samples,
                         std::int64_t wall_minus_virtual_us, std::int64_t plays_wall_us) = 0;
};

class PulseSpeaker;

class WindowAudio {
 public:
  // Nothing, after one line on stderr, when no audio device opens.
  static std::unique_ptr<WindowAudio> Open(double volume, AudioObserver* observer = nullptr);

  WindowAudio(const WindowAudio&) = delete;
  WindowAudio& operator=(const WindowAudio&) = delete;
  ~WindowAudio();

  // Starts playing, with virtual time tied to the wall clock as given; again when the tie moves.
  void Play(std::int64_t wall_minus_virtual_us);
  void Change(std::uint64_t time_us, std::uint16_t requested_hz);
  // Virtual time has reached now_us: a device that has had only silence to play for a while closes.
  void Advance(std::uint64_t now_us);
  // The host is about to sleep until wake_wall_us.
  void WriteAhead(std::int64_t wake_wall_us);
  // The host is awake at wall_us.
  void Service(std::int64_t wall_us);

 private:
  WindowAudio(double volume, AudioObserver* observer);
  bool OpenDevice();
  void CloseDevice();
  static void SDLCALL FillCallback(void* audio, Uint8* bytes, int length_bytes);

  struct Closing {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  std::unique_ptr<PulseSpeaker> pulse_;  // nullptr when the SDL device plays
  SDL_AudioDeviceID device_ = 0;         // 0 while closed
  bool playing_ = false;
  std::mutex stream_mutex_;
  SpeakerStream stream_;  // guarded by stream_mutex_
  AudioObserver* observer_ = nullptr;
  std::atomic<std::int64_t> wall_minus_virtual_us_{0};
  std::uint16_t speaker_hz_ = 0;
  std::uint64_t silent_since_us_ = 0;
  // A sound server may take seconds to let a device go; that happens beside the game.
  std::vector<Closing> closing_;
};

}  // namespace zoomling
