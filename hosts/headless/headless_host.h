#pragma once
// The host without a window: keystrokes come from a script, and what the machine does goes to files
// (a trace of events, the speaker's sound as a WAV, screenshots and text screen dumps).

#include <atomic>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "hosts/environment/environment.h"
#include "hosts/headless/video_recorder.h"
#include "hosts/headless/wav_file.h"
#include "hosts/script/event_trace.h"
#include "hosts/script/script.h"
#include "hosts/script/script_player.h"
#include "hosts/sound/speaker_renderer.h"
#include "shell/platform/host.h"

namespace zoomling {

struct HeadlessSettings {
  Script script;
  std::string trace_path;  // empty: no trace
  std::string wav_path;    // empty: no sound file
  std::string video_path;  // empty: no video
  int video_height = kDefaultVideoHeight;
  std::uint64_t video_from_us = 0;  // the stretch of the run the video shows
  std::uint64_t video_to_us = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t time_limit_ms = kDefaultTimeLimit_ms;
  // Set from outside (a signal) to end the run at the next step of virtual time; the host clears
  // it to say that it has taken the request.
  std::atomic<bool>* stop_requested = nullptr;
};

class HeadlessHost : public Host {
 public:
  // Throws EnvironmentError, naming the variable, when the trace or the WAV cannot be opened (the
  // launcher has checked every output path before).
  explicit HeadlessHost(HeadlessSettings settings);
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  void AdvanceTo(Pc& pc) override;
  bool KeystrokesMayArrive(const Pc& pc) override;
  void SpeakerChanged(const Pc& pc) override;
  void ModeEntered(const Pc& pc) override;
  void KeyRead(const Pc& pc, std::uint8_t code) override;
  int Finish(const Pc& pc, int exit_status) override;

 private:
  void UpdateNextEvent();
  void RenderSoundUntil(std::uint64_t time_us);

  HeadlessSettings settings_;
  std::atomic<bool> never_stopped_{false};
  std::atomic<bool>* stop_requested_ = nullptr;
  ScriptPlayer player_;
  std::uint64_t limit_us_ = 0;
  std::uint64_t next_event_us_ = 0;  // the earliest time AdvanceTo has anything to do
  bool script_exhausted_ = false;
  bool finished_ = false;

  EventTrace trace_;

  bool recording_sound_ = false;
  SpeakerRenderer renderer_;
  WavFile wav_;
  bool recording_wav_ = false;
  std::unique_ptr<VideoRecorder> video_;
  std::vector<std::int16_t> samples_;  // reused for every stretch of sound
};

}  // namespace zoomling
