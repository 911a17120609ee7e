/*
 * Puts an emulated PC under a host that feeds it scheduled keys and records its speaker changes,
 * mode entries and key reads. PressAt fills the schedule and AdvanceTo empties it as virtual time
 * passes, calling the test's own look at each step. Tests then read the recorded lists straight
 * from the host.
 */
#include "tests/support/test_machine.h"

#include <algorithm>
#include <stdexcept>

#include "hosts/input/key_names.h"
#include "shell/platform/graphics.h"
#include "shell/platform/program_exit.h"

namespace zoomling::testing {
namespace {

PcSettings SettingsFor(Adapter adapter, Machine machine) {
  PcSettings settings;
  settings.machine = machine;
  settings.adapter = adapter;
  return settings;
}

}  // namespace

void TestHost::AdvanceTo(Pc& pc) {
  // Nearly every step finds no key due: a look through plain pointers first keeps a long list of
  // keys cheap in the unoptimised build too.
  const std::pair<std::uint64_t, Keystroke>* const keys = scheduled_keys.data();
  const std::size_t key_count = scheduled_keys.size();
  bool any_due = false;
  for (std::size_t i = 0; i < key_count && !any_due; ++i) any_due = keys[i].first <= pc.now_us;
  if (any_due) {
    // Due keys go in by the order they were scheduled, not by their times: keys set for 500 and
    // then 300, both due at 600, enter as 500, 300. The stable partition also keeps the order of
    // those still waiting.
    auto due = [&](const auto& entry) { return entry.first <= pc.now_us; };
    auto first_not_due = std::stable_partition(scheduled_keys.begin(), scheduled_keys.end(), due);
    for (auto it = scheduled_keys.begin(); it != first_not_due; ++it) pc.EnterKeystroke(it->second);
    scheduled_keys.erase(scheduled_keys.begin(), first_not_due);
  }
  if (on_advance) on_advance(pc);
}

bool TestHost::KeystrokesMayArrive(const Pc&) { return !scheduled_keys.empty(); }

void TestHost::SpeakerChanged(const Pc& pc) {
  speaker_events.push_back({pc.now_us, pc.speaker_hz});
  if (on_speaker_change) on_speaker_change(pc);
}

void TestHost::ModeEntered(const Pc&) { ++modes_entered; }

void TestHost::KeyRead(const Pc&, std::uint8_t code) { keys_read.push_back(code); }

int TestHost::Finish(const Pc&, int exit_status) { return exit_status; }

TestMachine::TestMachine(Adapter adapter, bool enter_graphics, Machine machine)
    : pc(host, SettingsFor(adapter, machine)), binding_(pc) {
  // By now `binding_` has bound `pc`, so InitGraph, which is handed no machine, has one to work
  // on.
  if (enter_graphics) {
    std::int16_t driver = kDetect;
    std::int16_t mode = 0;
    InitGraph(driver, mode, "");
    if (GraphResult() != kGrOk) throw std::runtime_error("test machine: no graphics");
  }
}

void TestMachine::PressAt(std::uint64_t time_us, const std::string& key_name) {
  auto keystroke = KeystrokeFromName(key_name);
  if (!keystroke) throw std::invalid_argument("test machine: no key named " + key_name);
  host.scheduled_keys.emplace_back(time_us, *keystroke);
  // A key that is already due enters the buffer before this returns. This runs the whole step, so
  // `on_advance` is called too.
  if (time_us <= pc.now_us) host.AdvanceTo(pc);
}

// The first look comes at the next step, and each later one is timed from the look before it: with
// an interval of 1000, a look at 1200 puts the next at 2200 or later. It takes the single
// `on_advance` slot, replacing any look set earlier.
void TestMachine::LookEvery(std::uint64_t interval_us, std::function<void(const Pc&)> look) {
  host.on_advance = [interval_us, look = std::move(look), next_look_us = pc.now_us](const Pc& machine) mutable {
    if (machine.now_us < next_look_us) return;
    next_look_us = machine.now_us + interval_us;
    look(machine);
  };
}

int TestMachine::CountPixels(int color) const {
  return static_cast<int>(std::count(pc.video.pixels.begin(), pc.video.pixels.end(), color));
}

}  // namespace zoomling::testing
