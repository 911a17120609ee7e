// How long after a key reaches the window the speaker's answer is heard: a program that polls the
// keyboard, as the game's waits do, and sounds a tone when a key comes. A key event is pushed into
// SDL's queue at a known wall time; the tone is played at the wall time its virtual time is tied
// to, a fixed playback delay behind. (A key that ends a wait moves that tie: the audio device
// reports it with the samples it is handed.) Runs on SDL's stand-in video and audio drivers (no display
// needed) on every machine. Prints its figures; fails only when the window host cannot start.

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hosts/pacing/wall_clock_pacer.h"
#include "hosts/window/window_audio.h"
#include "hosts/window/window_host.h"
#include "shell/platform/clock.h"
#include "shell/platform/keyboard.h"
#include "shell/platform/pc.h"
#include "shell/platform/speaker.h"

namespace zoomling {
namespace {

constexpr int kKeys = 40;
constexpr std::int64_t kKeyInterval_us = 73000;  // not a multiple of anything the host waits for
constexpr std::uint16_t kTone_hz = 440;
constexpr std::uint16_t kToneLength_ms = 20;

// The tie of virtual time to the wall clock, as the audio device was last handed samples under it.
class TieWatch : public AudioObserver {
 public:
  void Delivered(std::int64_t, std::int64_t, std::size_t, std::int64_t wall_minus_virtual_us, std::int64_t) override {
    wall_minus_virtual_us_.store(wall_minus_virtual_us);
  }
  std::int64_t wall_minus_virtual_us() const { return wall_minus_virtual_us_.load(); }

 private:
  std::atomic<std::int64_t> wall_minus_virtual_us_{0};
};

struct Figures {
  double median_ms = 0;
  double worst_ms = 0;
};

Figures Measure(Machine machine) {
  TieWatch tie;
  WindowHostSettings settings;
  settings.machine = machine;
  settings.audio_observer = &tie;
  std::unique_ptr<Host> host = MakeWindowHost(settings);
  if (host == nullptr) std::exit(1);
  Pc pc(*host, PcSettings{.machine = machine});
  const PcBinding binding(pc);

  std::vector<std::atomic<std::int64_t>> pushed_wall_us(kKeys);
  std::thread pusher([&] {
    for (int key = 0; key < kKeys; ++key) {
      std::this_thread::sleep_for(std::chrono::microseconds(kKeyInterval_us));
      SDL_Event event{};
      event.type = SDL_KEYDOWN;
      event.key.state = SDL_PRESSED;
      event.key.keysym.scancode = SDL_SCANCODE_RETURN;
      event.key.keysym.sym = SDLK_RETURN;
      pushed_wall_us[static_cast<std::size_t>(key)].store(WallClock_us());
      SDL_PushEvent(&event);
    }
  });
  std::vector<double> latencies_ms;
  for (int key = 0; key < kKeys; ++key) {
    while (!KeyPressed()) {
    }
    ReadKey();
    Sound(kTone_hz);
    const std::uint64_t tone_us = pc.now_us;
    // The tone's samples are handed over within its length.
    Delay(kToneLength_ms);
    NoSound();
    const std::int64_t heard_wall_us =
        static_cast<std::int64_t>(tone_us) + tie.wall_minus_virtual_us() + kPlaybackDelay_us;
    const std::int64_t pushed_us = pushed_wall_us[static_cast<std::size_t>(key)].load();
    latencies_ms.push_back(static_cast<double>(heard_wall_us - pushed_us) / 1000.0);
  }
  pusher.join();
  host->Finish(pc, 0);
  std::sort(latencies_ms.begin(), latencies_ms.end());
  return {latencies_ms[latencies_ms.size() / 2], latencies_ms.back()};
}

}  // namespace
}  // namespace zoomling

int main() {
  setenv("ZOOMLING_TEST_DUMMY_VIDEO", "1", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  for (const zoomling::Machine machine :
       {zoomling::Machine::k286, zoomling::Machine::k386, zoomling::Machine::k486, zoomling::Machine::kPentium}) {
    const auto figures = zoomling::Measure(machine);
    std::printf("%-8s key to tone: median %5.1f ms, worst %5.1f ms (target: at most 20 ms)\n",
                std::string(zoomling::MachineName(machine)).c_str(), figures.median_ms, figures.worst_ms);
  }
  return 0;
}
