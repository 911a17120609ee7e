// The speaker for the page's audio thread: the speaker stream in a WebAssembly module of its own,
// which speaker_player.js drives. The audio thread cannot reach the game's module, so the changes
// travel to it as messages, and it renders them at its own pace.

#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "hosts/sound/speaker_stream.h"

namespace {

constexpr std::size_t kMostFrames = 4096;
constexpr float kFullScale = 32768.0f;
constexpr double kMicrosecondsPerMillisecond = 1000.0;

std::optional<zoomling::SpeakerStream> stream;
std::array<std::int16_t, kMostFrames> samples{};
std::array<float, kMostFrames> output{};

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void zoomling_speaker_start(double volume) { stream.emplace(volume); }

EMSCRIPTEN_KEEPALIVE void zoomling_speaker_volume(double volume) {
  if (stream) stream->SetVolume(volume);
}

EMSCRIPTEN_KEEPALIVE void zoomling_speaker_change(double time_ms, int requested_hz) {
  if (stream && time_ms >= 0) {
    stream->Change(static_cast<std::uint64_t>(time_ms * kMicrosecondsPerMillisecond),
                   static_cast<std::uint16_t>(requested_hz));
  }
}

// frames samples from virtual time start_ms on, as floats at the returned address.
EMSCRIPTEN_KEEPALIVE float* zoomling_speaker_fill(double start_ms, int frames) {
  const std::size_t count = frames < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(frames), kMostFrames);
  if (!stream) {
    output.fill(0.0f);
    return output.data();
  }
  stream->Fill(static_cast<std::int64_t>(start_ms * kMicrosecondsPerMillisecond), std::span(samples.data(), count));
  for (std::size_t index = 0; index < count; ++index) output[index] = static_cast<float>(samples[index]) / kFullScale;
  return output.data();
}
}
