#include "shell/platform/speaker.h"

#include "shell/platform/pc.h"

namespace zoomling {
namespace {

// The timer cannot divide its clock into anything this low; such requests are ignored.
constexpr std::uint16_t kHighestIgnoredRequest_hz = 18;

void SetSpeaker(std::uint16_t frequency_hz) {
  Pc& pc = ThePc();
  if (pc.speaker_hz == frequency_hz) return;
  pc.speaker_hz = frequency_hz;
  pc.host.SpeakerChanged(pc);
}

}  // namespace

void Sound(std::uint16_t frequency_hz) {
  if (frequency_hz <= kHighestIgnoredRequest_hz) return;
  SetSpeaker(frequency_hz);
}

void NoSound() { SetSpeaker(0); }

}  // namespace zoomling
