// The window host's sound, measured where it leaves for the sound server: the lag of each speaker
// change (from its moment on the wall clock to the moment its samples are to play: as the server's
// timing tells, for a PulseAudio stream written ahead; as they leave the audio callback, for an SDL
// device), how steady that lag is, how long before playing the samples were handed over, the
// key-to-tone latency, and whether silence costs any deliveries (writes, or callbacks).
//
// It runs the window host in this process on whatever display and sound server the environment
// gives (bench/window_bench.sh starts a virtual X server and a PulseAudio null sink for it), with
// a small program in place of the game: it waits for a key in a polling loop, as the game's title
// and prompts do, answers each key at once with a 100 ms tone, and waits for the next. Keys come
// at random moments, some soon after the last tone and some after seconds of silence, so both a
// running device and one opened again by the tone are measured. Each key is sent to the game's
// window through the X server and counts as pressed when it leaves for the server.
// Prints its figures; fails only when the window host cannot run.

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "hosts/pacing/wall_clock_pacer.h"
#include "hosts/window/window_audio.h"
#include "hosts/window/window_host.h"
#include "shell/platform/clock.h"
#include "shell/platform/keyboard.h"
#include "shell/platform/pc.h"
#include "shell/platform/program_exit.h"
#include "shell/platform/speaker.h"

namespace zoomling {
namespace {

constexpr int kKeys = 40;
constexpr std::uint16_t kTone_hz = 440;
constexpr std::uint16_t kTone_ms = 100;
constexpr int kShortestGap_ms = 250;
constexpr int kLongestGap_ms = 2500;
// The device closes after a second of silence; deliveries later than this into one are counted.
constexpr std::int64_t kSilenceThatCostsNothing_us = 1'200'000;
constexpr std::int64_t kSampleRate = 48000;
constexpr double kMicrosecondsPerMillisecond = 1000.0;

struct Delivery {
  std::int64_t wall_us = 0;
  std::int64_t first_us = 0;
  std::int64_t end_us = 0;
  std::int64_t wall_minus_virtual_us = 0;
  std::int64_t plays_wall_us = 0;
};

struct Change {
  std::int64_t made_wall_us = 0;  // when the game made it
  std::int64_t time_us = 0;       // its virtual time
  std::uint16_t hz = 0;
};

class DeliveryLog : public AudioObserver {
 public:
  DeliveryLog() : deliveries_(kCapacity) {}

  void Delivered(std::int64_t wall_us, std::int64_t first_us, std::size_t samples, std::int64_t wall_minus_virtual_us,
                 std::int64_t plays_wall_us) override {
    const std::size_t at = count_.load(std::memory_order_relaxed);
    if (at == deliveries_.size()) return;
    deliveries_[at] = {wall_us, first_us, first_us + static_cast<std::int64_t>(samples) * 1'000'000 / kSampleRate,
                       wall_minus_virtual_us, plays_wall_us};
    count_.store(at + 1, std::memory_order_release);
  }

  std::vector<Delivery> Taken() const {
    return {deliveries_.begin(), deliveries_.begin() + static_cast<std::ptrdiff_t>(count_.load())};
  }

 private:
  static constexpr std::size_t kCapacity = 1 << 16;
  std::vector<Delivery> deliveries_;
  std::atomic<std::size_t> count_{0};
};

// The window host, with every speaker change noted on the way in.
class WatchedHost : public Host {
 public:
  WatchedHost(std::unique_ptr<Host> host, std::vector<Change>& changes) : host_(std::move(host)), changes_(changes) {}
  void AdvanceTo(Pc& pc) override { host_->AdvanceTo(pc); }
  bool KeystrokesMayArrive(const Pc& pc) override { return host_->KeystrokesMayArrive(pc); }
  void SpeakerChanged(const Pc& pc) override {
    changes_.push_back({WallClock_us(), static_cast<std::int64_t>(pc.now_us), pc.speaker_hz});
    host_->SpeakerChanged(pc);
  }
  void ModeEntered(const Pc& pc) override { host_->ModeEntered(pc); }
  void KeyRead(const Pc& pc, std::uint8_t code) override { host_->KeyRead(pc, code); }
  int Finish(const Pc& pc, int exit_status) override { return host_->Finish(pc, exit_status); }

 private:
  std::unique_ptr<Host> host_;
  std::vector<Change>& changes_;
};

std::atomic<bool> program_waiting{false};

void AnswerKeysWithTones(const std::atomic<bool>& pressing_failed) {
  for (int key = 0; key < kKeys; ++key) {
    program_waiting.store(true);
    while (!KeyPressed()) {
      if (pressing_failed.load()) return;
    }
    while (KeyPressed()) ReadKey();
    Sound(kTone_hz);
    Delay(kTone_ms);
    NoSound();
  }
}

// Presses keys in the game's window by sending it key events through the X server, the way a
// keyboard's reach the game; each counts as pressed when it leaves for the server.
class KeyPresser {
 public:
  KeyPresser() : display_(XOpenDisplay(nullptr)) {}
  ~KeyPresser() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  KeyPresser(const KeyPresser&) = delete;
  KeyPresser& operator=(const KeyPresser&) = delete;

  bool FindWindow(const char* title) {
    if (display_ == nullptr) return false;
    window_ = Find(DefaultRootWindow(display_), title);
    return window_ != 0;
  }

  std::int64_t PressEnter() {
    XKeyEvent key{};
    key.display = display_;
    key.window = window_;
    key.root = DefaultRootWindow(display_);
    key.same_screen = True;
    key.keycode = XKeysymToKeycode(display_, XK_Return);
    key.type = KeyPress;
    const std::int64_t pressed_us = WallClock_us();
    XSendEvent(display_, window_, True, KeyPressMask, reinterpret_cast<XEvent*>(&key));
    key.type = KeyRelease;
    XSendEvent(display_, window_, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
    XFlush(display_);
    return pressed_us;
  }

 private:
  Window Find(Window window, const char* title) {
    char* name = nullptr;
    if (XFetchName(display_, window, &name) != 0 && name != nullptr) {
      const bool found = std::string(name) == title;
      XFree(name);
      if (found) return window;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, window, &root, &parent, &children, &count) == 0) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) found = Find(children[i], title);
    if (children != nullptr) XFree(children);
    return found;
  }

  Display* display_ = nullptr;
  Window window_ = 0;
};

void PressKeys(std::vector<std::int64_t>& pressed_wall_us, std::atomic<bool>& failed) {
  std::mt19937 random(20261220);
  std::uniform_int_distribution<int> gap_ms(kShortestGap_ms, kLongestGap_ms);
  while (!program_waiting.load()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  KeyPresser presser;
  if (!presser.FindWindow("Zoomling")) {
    failed.store(true);
    return;
  }
  for (int key = 0; key < kKeys; ++key) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kTone_ms + gap_ms(random)));
    pressed_wall_us.push_back(presser.PressEnter());
  }
}

struct Sounding {
  bool found = false;
  std::int64_t wall_us = 0;   // when the change's first sample is to play
  std::int64_t lag_us = 0;    // behind the change's own moment on the wall clock
  std::int64_t ahead_us = 0;  // how long before playing it was handed over
};

// The first samples handed over after the change was made that reach its time hold its first one.
Sounding SoundingOf(const Change& change, const std::vector<Delivery>& deliveries) {
  for (const Delivery& delivery : deliveries) {
    if (delivery.wall_us < change.made_wall_us || delivery.end_us <= change.time_us) continue;
    const std::int64_t sounds_us = std::max(change.time_us, delivery.first_us);
    const std::int64_t wall_us = delivery.plays_wall_us + (sounds_us - delivery.first_us);
    return {true, wall_us, wall_us - (change.time_us + delivery.wall_minus_virtual_us), wall_us - delivery.wall_us};
  }
  return {};
}

double Percentile(std::vector<std::int64_t> values, double fraction) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return static_cast<double>(values[at]) / kMicrosecondsPerMillisecond;
}

void ReportSpread(const char* what, const std::vector<std::int64_t>& values_us) {
  std::printf("%-34s median %6.2f ms   p1 %6.2f   p99 %6.2f   max %6.2f   (%zu)\n", what, Percentile(values_us, 0.5),
              Percentile(values_us, 0.01), Percentile(values_us, 0.99), Percentile(values_us, 1.0), values_us.size());
}

int Run() {
  DeliveryLog log;
  std::vector<Change> changes;
  changes.reserve(1024);
  WindowHostSettings settings{.audio_observer = &log};
  std::unique_ptr<Host> window = MakeWindowHost(settings);
  if (window == nullptr) return 1;
  WatchedHost host(std::move(window), changes);
  std::vector<std::int64_t> pressed_wall_us;
  std::atomic<bool> pressing_failed{false};
  std::thread presser([&] { PressKeys(pressed_wall_us, pressing_failed); });
  {
    Pc pc(host, PcSettings{});
    const PcBinding binding(pc);
    int exit_status = 0;
    try {
      AnswerKeysWithTones(pressing_failed);
    } catch (const ProgramExit& exit) {
      exit_status = exit.exit_status;
    }
    presser.join();
    host.Finish(pc, exit_status);
  }
  if (pressing_failed.load()) {
    std::fputs("window_sound_bench: no X display with the game's window to press keys in\n", stderr);
    return 1;
  }
  const std::vector<Delivery> deliveries = log.Taken();

  std::vector<std::int64_t> lags_us, jitter_us, ahead_us, first_after_silence_us, key_to_tone_us;
  std::size_t deliveries_in_silence = 0;
  std::int64_t silence_from_wall_us = -1;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const Change& change = changes[i];
    const Sounding sounding = SoundingOf(change, deliveries);
    if (!sounding.found) continue;
    lags_us.push_back(sounding.lag_us);
    ahead_us.push_back(sounding.ahead_us);
    if (change.hz == 0) {
      silence_from_wall_us = sounding.wall_us;
      continue;
    }
    if (silence_from_wall_us >= 0) {
      for (const Delivery& delivery : deliveries) {
        deliveries_in_silence += delivery.wall_us > silence_from_wall_us + kSilenceThatCostsNothing_us &&
                                 delivery.wall_us < change.made_wall_us;
      }
      if (change.made_wall_us - silence_from_wall_us > kSilenceThatCostsNothing_us) {
        first_after_silence_us.push_back(sounding.lag_us);
      }
    }
    const auto key = std::find_if(pressed_wall_us.rbegin(), pressed_wall_us.rend(),
                                  [&](std::int64_t pressed_us) { return pressed_us <= change.made_wall_us; });
    if (key != pressed_wall_us.rend()) key_to_tone_us.push_back(sounding.wall_us - *key);
  }
  const double median_ms = Percentile(lags_us, 0.5);
  for (const std::int64_t lag_us : lags_us) {
    const auto off_us =
        static_cast<std::int64_t>(static_cast<double>(lag_us) - median_ms * kMicrosecondsPerMillisecond);
    jitter_us.push_back(off_us < 0 ? -off_us : off_us);
  }
  std::printf("window host sound: %zu speaker changes, %zu deliveries\n", changes.size(), deliveries.size());
  ReportSpread("lag, change to its samples playing", lags_us);
  ReportSpread("jitter, |lag - median|", jitter_us);
  ReportSpread("handed over ahead of playing", ahead_us);
  ReportSpread("lag of a first tone after silence", first_after_silence_us);
  ReportSpread("key to tone", key_to_tone_us);
  std::printf("deliveries after %.1f s of silence: %zu\n", static_cast<double>(kSilenceThatCostsNothing_us) / 1e6,
              deliveries_in_silence);
  std::printf(
      "targets: lag at most 10 ms with at most 2 ms of jitter (p99); key to tone at most 20 ms (p99); "
      "no deliveries in silence\n");
  return 0;
}

}  // namespace
}  // namespace zoomling

int main() { return zoomling::Run(); }
