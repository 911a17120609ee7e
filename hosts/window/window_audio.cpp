/*
 * Plays the game's speaker through pulse_ or an SDL device, a choice that Open makes once and the
 * public methods follow by testing pulse_ first. On the SDL path the game's thread records tones
 * with Change, while FillCallback, on the device's thread, renders them from the same stream_
 * under stream_mutex_. Play supplies the offset between wall and virtual time and starts the
 * device. Advance closes it after a long silence, and Change opens the next one.
 */
#include "hosts/window/window_audio.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "base/terminal_text.h"
#include "hosts/pacing/wall_clock_pacer.h"
#include "hosts/window/pulse_speaker.h"
#include "hosts/window/sdl_library.h"

namespace zoomling {
namespace {

// 5 ms a buffer: a tone is heard within this delay, two buffers and the system's mixer.
constexpr int kBufferSamples = 240;

// Sound libraries report a missing device at length on stderr; the game says it in one line.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_descriptor_ = dup(STDERR_FILENO);
    const int null_descriptor = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Redirected only when the old descriptor was saved, since the destructor could not otherwise
    // bring it back.
    if (saved_descriptor_ >= 0 && null_descriptor >= 0) dup2(null_descriptor, STDERR_FILENO);
    if (null_descriptor >= 0) close(null_descriptor);
  }
  ~QuietStandardError() {
    std::fflush(stderr);
    if (saved_descriptor_ < 0) return;
    dup2(saved_descriptor_, STDERR_FILENO);
    close(saved_descriptor_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_descriptor_ = -1;
};

// An empty variable counts as unset, and case is ignored.
bool PulseAudioWanted() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver == nullptr || *driver == '\0' || strcasecmp(driver, "pulseaudio") == 0;
}

}  // namespace

WindowAudio::WindowAudio(double volume, AudioObserver* observer) : stream_(volume), observer_(observer) {}

std::unique_ptr<WindowAudio> WindowAudio::Open(double volume, AudioObserver* observer) {
  if (PulseAudioWanted()) {
    std::string error;
    if (auto pulse = PulseSpeaker::Connect(volume, observer, error)) {
      std::unique_ptr<WindowAudio> audio(new WindowAudio(volume, observer));
      audio->pulse_ = std::move(pulse);
      return audio;
    }
  }
  // Held in an optional so that it can end early: a message written before reset() would go to
  // /dev/null with the library's own.
  std::optional<QuietStandardError> quiet(std::in_place);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    quiet.reset();
    SayOnStderr("window: no audio (", SDL_GetError(), "); the game runs silent");
    return nullptr;
  }
  std::unique_ptr<WindowAudio> audio(new WindowAudio(volume, observer));
  const bool opened = audio->OpenDevice();
  quiet.reset();
  if (!opened) {
    SayOnStderr("window: no audio device (", SDL_GetError(), "); the game runs silent");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return audio;
}

WindowAudio::~WindowAudio() {
  if (pulse_) return;
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  // Each of these threads may still be inside SDL closing its device, so they are joined before
  // the audio subsystem is shut down.
  for (Closing& closing : closing_) closing.thread.join();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool WindowAudio::OpenDevice() {
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate_hz;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kBufferSamples;
  wanted.callback = &WindowAudio::FillCallback;
  wanted.userdata = this;
  // SDL converts to whatever the device really takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  // SDL opens a device paused. The first one waits for Play; one that Change opens after Play
  // starts here at once.
  if (device_ != 0 && playing_) SDL_PauseAudioDevice(device_, 0);
  return device_ != 0;
}

void WindowAudio::CloseDevice() {
  // Once paused, the device calls back no more: the stream is the next device's alone.
  SDL_PauseAudioDevice(device_, 1);
  // Joins the threads that have finished, so that closing_ does not grow with each silence;
  // joining the others would hold up the game.
  std::erase_if(closing_, [](Closing& closing) {
    if (!closing.done->load()) return false;
    closing.thread.join();
    return true;
  });
  auto done = std::make_shared<std::atomic<bool>>(false);
  // The thread gets its own copies of the device number and the flag's pointer, so device_ can be
  // reused while the old device is still closing.
  closing_.push_back({std::thread([device = device_, done] {
                        SDL_CloseAudioDevice(device);
                        done->store(true);
                      }),
                      done});
  device_ = 0;
}

void WindowAudio::Play(std::int64_t wall_minus_virtual_us) {
  if (pulse_) {
    pulse_->Play(wall_minus_virtual_us);
    return;
  }
  // Stored before the device starts, so that its first callback already reads this offset.
  wall_minus_virtual_us_.store(wall_minus_virtual_us);
  playing_ = true;
  if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

void WindowAudio::Change(std::uint64_t time_us, std::uint16_t requested_hz) {
  if (pulse_) {
    pulse_->Change(time_us, requested_hz);
    return;
  }
  {
    const std::lock_guard lock(stream_mutex_);
    stream_.Change(time_us, requested_hz);
  }
  // Only the step from a tone to silence sets the time; a repeated 0 does not restart the wait.
  if (requested_hz == 0 && speaker_hz_ != 0) silent_since_us_ = time_us;
  speaker_hz_ = requested_hz;
  // A device that cannot be had again leaves the game silent until the next tone tries.
  if (requested_hz != 0 && device_ == 0) OpenDevice();
}

void WindowAudio::Advance(std::uint64_t now_us) {
  if (pulse_) {
    pulse_->Advance(now_us);
    return;
  }
  // A tone that stopped at 2,000,000 us lets the device close at the first call with now_us at
  // 3,000,000 or more.
  if (device_ != 0 && speaker_hz_ == 0 && now_us >= silent_since_us_ + kSilenceBeforeClosing_us) CloseDevice();
}

void WindowAudio::WriteAhead(std::int64_t wake_wall_us) {
  if (pulse_) pulse_->WriteAhead(wake_wall_us);
}

void WindowAudio::Service(std::int64_t wall_us) {
  if (pulse_) pulse_->Service(wall_us);
}

void SDLCALL WindowAudio::FillCallback(void* audio, Uint8* bytes, int length_bytes) {
  auto& self = *static_cast<WindowAudio*>(audio);
  const std::int64_t wall_us = WallClock_us();
  const std::int64_t wall_minus_virtual_us = self.wall_minus_virtual_us_.load();
  // With a wall clock of 50,000,000 us and an offset of 40,000,000, virtual time is 10,000,000 and
  // the buffer starts at 9,993,000.
  const std::int64_t start_us = wall_us - wall_minus_virtual_us - kPlaybackDelay_us;
  const std::span samples(reinterpret_cast<std::int16_t*>(bytes),
                          static_cast<std::size_t>(length_bytes) / sizeof(std::int16_t));
  std::int64_t first_us = 0;
  {
    const std::lock_guard lock(self.stream_mutex_);
    first_us = self.stream_.Fill(start_us, samples);
  }
  if (self.observer_ != nullptr)
    self.observer_->Delivered(wall_us, first_us, samples.size(), wall_minus_virtual_us, wall_us);
}

}  // namespace zoomling
