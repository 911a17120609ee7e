// The anchor the window host is measured against: a stand-in for a DOS emulator running a
// busy-waiting DOS program, which no one here has. A cycle-limited emulator runs its fixed budget
// of emulated instructions every millisecond and sleeps the rest; a DOS program that waits by
// polling the keyboard keeps that budget busy, so the emulator never idles. This program does
// the same with a budget of 85 microseconds of busy polling a millisecond, the 8.5 % of a core
// that such an emulator was measured at. (Its sound, which an emulator's mixer plays without a
// pause, is a stream of silence that bench/window_bench.sh plays beside it.)
//
// Usage: busy_anchor [SECONDS]   (default: until it is sent SIGTERM)

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kTick = std::chrono::microseconds(1000);
constexpr auto kBusyPerTick = std::chrono::microseconds(85);

std::atomic<bool> stop{false};
volatile std::uint8_t keyboard_port = 0;  // what the emulated program polls

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 0.0;
  signal(SIGTERM, [](int) { stop.store(true); });
  signal(SIGINT, [](int) { stop.store(true); });
  const Clock::time_point start = Clock::now();
  Clock::time_point next_tick = start;
  while (!stop.load() && (seconds <= 0 || Clock::now() - start < std::chrono::duration<double>(seconds))) {
    const Clock::time_point busy_until = Clock::now() + kBusyPerTick;
    while (Clock::now() < busy_until) {
      if (keyboard_port & 0x80) break;
    }
    next_tick += kTick;
    std::this_thread::sleep_until(next_tick);
  }
  return 0;
}
