#include "hosts/window/window_audio.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <span>

#include "hosts/window/sdl_library.h"
#include "hosts/window/window_pacing.h"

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

}  // namespace

std::unique_ptr<WindowAudio> WindowAudio::Open(double volume) {
  std::optional<QuietStandardError> quiet(std::in_place);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    quiet.reset();
    std::fprintf(stderr, "window: no audio (%s); the game runs silent\n", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<WindowAudio> audio(new WindowAudio(volume));
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate_hz;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kBufferSamples;
  wanted.callback = &WindowAudio::FillCallback;
  wanted.userdata = audio.get();
  // SDL converts to whatever the device really takes.
  audio->device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  quiet.reset();
  if (audio->device_ == 0) {
    std::fprintf(stderr, "window: no audio device (%s); the game runs silent\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return audio;
}

WindowAudio::~WindowAudio() {
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void WindowAudio::Play(std::int64_t wall_minus_virtual_us) {
  wall_minus_virtual_us_.store(wall_minus_virtual_us);
  SDL_PauseAudioDevice(device_, 0);
}

void WindowAudio::Change(std::uint64_t time_us, std::uint16_t requested_hz) {
  SDL_LockAudioDevice(device_);
  stream_.Change(time_us, requested_hz);
  SDL_UnlockAudioDevice(device_);
}

void SDLCALL WindowAudio::FillCallback(void* audio, Uint8* bytes, int length_bytes) {
  auto& self = *static_cast<WindowAudio*>(audio);
  const std::int64_t start_us = WallClock_us() - self.wall_minus_virtual_us_.load() - kPlaybackDelay_us;
  self.stream_.Fill(start_us, std::span(reinterpret_cast<std::int16_t*>(bytes),
                                        static_cast<std::size_t>(length_bytes) / sizeof(std::int16_t)));
}

}  // namespace zoomling
