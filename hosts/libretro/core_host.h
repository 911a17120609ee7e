#pragma once
// The host the game runs on inside the core. It stops the game at every displayed frame of the
// current mode in virtual time (the display's own refresh: 60, 70 or 50 Hz), so that the
// frontend's retro_run takes one frame at a time; the core hands the player's keystrokes in
// while the game stands still. It can also run a recording again, without showing or sounding
// it, up to one of its frames: a save state being loaded.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "hosts/libretro/session_recording.h"
#include "hosts/sound/speaker_renderer.h"
#include "shell/platform/host.h"

namespace zoomling {

class CoreHost : public Host {
 public:
  // suspend returns control to the core, and comes back when the core runs the game on.
  // replay: the keystrokes to offer again and the frame to run to, silently (none: live from
  // the start).
  CoreHost(std::function<void()> suspend, std::optional<SessionRecording> replay);

  void AdvanceTo(Pc& pc) override;
  bool KeystrokesMayArrive(const Pc&) override { return true; }
  void SpeakerChanged(const Pc& pc) override;
  void ModeEntered(const Pc&) override {}
  void KeyRead(const Pc&, std::uint8_t) override {}
  int Finish(const Pc& pc, int exit_status) override;

  // While the game stands at a frame: the machine, and the player's keystrokes for it.
  Pc* pc() const { return pc_; }
  void OfferKeystroke(Keystroke keystroke);
  // The next time the game runs on, it ends at once (as a window that is closed).
  void RequestStop() { stop_requested_ = true; }

  std::uint64_t frames() const { return frames_; }
  std::uint64_t frame_us() const { return frame_us_; }  // the moment the frame shows
  const std::vector<RecordedKeystroke>& keystrokes() const { return keystrokes_; }
  // The sound up to time_us, at full scale.
  void RenderSoundUntil(std::uint64_t time_us, std::vector<std::int16_t>& samples) {
    renderer_.RenderUntil(time_us, samples);
  }
  bool replaying() const { return replay_.has_value(); }

 private:
  void OfferReplayedKeystrokes(Pc& pc);
  void EndReplay();

  std::function<void()> suspend_;
  Pc* pc_ = nullptr;
  bool stop_requested_ = false;
  std::uint64_t frames_ = 0;
  std::uint64_t frame_us_ = 0;
  std::int64_t next_frame_ticks_ = 0;
  std::uint64_t next_frame_us_ = 0;
  std::vector<RecordedKeystroke> keystrokes_;
  SpeakerRenderer renderer_;

  // The recording being run again, its keystrokes offered as their times come.
  std::optional<SessionRecording> replay_;
  std::size_t next_replayed_ = 0;
  // Silently, only the speaker's changes since it last came to rest are kept: the sound after
  // the replay's end depends on them alone.
  std::vector<std::pair<std::uint64_t, std::uint16_t>> unrested_changes_;
  std::uint64_t rest_from_us_ = 0;
};

}  // namespace zoomling
