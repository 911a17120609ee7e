#pragma once
// An emulated PC in the test's own process, on a quiet host that remembers what the devices did.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "shell/platform/pc.h"

namespace zoomling::testing {

struct SpeakerEvent {
  std::uint64_t time_us = 0;
  std::uint16_t frequency_hz = 0;  // 0: silence
  friend bool operator==(const SpeakerEvent&, const SpeakerEvent&) = default;
};

class TestHost : public Host {
 public:
  void AdvanceTo(Pc& pc) override;
  bool KeystrokesMayArrive(const Pc& pc) override;
  void SpeakerChanged(const Pc& pc) override;
  void ModeEntered(const Pc& pc) override;
  void KeyRead(const Pc& pc, std::uint8_t code) override;
  int Finish(const Pc& pc, int exit_status) override;

  // Keystrokes that enter the buffer once virtual time reaches their time.
  std::vector<std::pair<std::uint64_t, Keystroke>> scheduled_keys;
  std::vector<SpeakerEvent> speaker_events;
  // Called at every speaker change, to look at the machine at a moment the sound marks.
  std::function<void(const Pc&)> on_speaker_change;
  std::vector<std::uint8_t> keys_read;
  int modes_entered = 0;
  // Called at every step of virtual time, to look at the machine as it is then.
  std::function<void(const Pc&)> on_advance;
};

// A bound machine, in the graphics mode of its adapter unless told otherwise.
class TestMachine {
 public:
  explicit TestMachine(Adapter adapter = Adapter::kVga, bool enter_graphics = true, Machine machine = kDefaultMachine);

  // Schedules keystrokes (by script name: "Up", "y", "F5") at a virtual time, or at once.
  void PressAt(std::uint64_t time_us, const std::string& key_name);
  void Press(const std::string& key_name) { PressAt(pc.now_us, key_name); }

  // Looks at the machine as virtual time passes, at most once an interval, until StopLooking.
  void LookEvery(std::uint64_t interval_us, std::function<void(const Pc&)> look);
  void StopLooking() { host.on_advance = nullptr; }

  // Number of pixels of a colour number in the frame buffer.
  int CountPixels(int color) const;

  TestHost host;
  Pc pc;

 private:
  PcBinding binding_;
};

}  // namespace zoomling::testing
