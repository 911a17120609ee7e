#include "shell/platform/speaker.h"

#include "shell/platform/pc.h"

namespace zoomling {
namespace {

// The timer cannot divide its clock into anything this low; such requests are ignored.
constexpr std::uint16_t kHighestIgnoredRequest_hz = 18;
// A tone takes the timer's mode, the divisor's two bytes and the speaker gate's read and write;
// silence only the gate's read and write.
constexpr std::uint64_t kPortsForTone = 5;
constexpr std::uint64_t kPortsForSilence = 2;

void SetSpeaker(std::uint16_t frequency_hz) {
  Pc& pc = ThePc();
  if (pc.speaker_hz == frequency_hz) return;
  pc.speaker_hz = frequency_hz;
  pc.host.SpeakerChanged(pc);
}

}  // namespace

// The speaker changes when its ports have been written.
void Sound(std::uint16_t frequency_hz) {
  if (frequency_hz <= kHighestIgnoredRequest_hz) {
    Spend(Cost::kLibraryCall);
    return;
  }
  Spend(Cost::kPortWrite, kPortsForTone);
  SetSpeaker(frequency_hz);
}

void NoSound() {
  Spend(Cost::kPortWrite, kPortsForSilence);
  SetSpeaker(0);
}

}  // namespace zoomling
