// Throughput of the graphics primitives, each as time per call and as a multiple of clearing the
// 640 x 480 frame with memset, so the figures travel between machines.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "shell/platform/graphics.h"
#include "shell/platform/screen_image.h"
#include "tests/support/test_machine.h"

namespace zoomling {
namespace {

// Times a list of drawing calls one after another and prints each as microseconds per call and as
// a ratio to a memset of a 640 x 480 byte buffer. MicrosecondsPerCall does all the timing, and
// main measures the memset first because its result divides every later row. The drawing calls
// take no machine argument and run in table order, so a fill or text style set by one entry is
// still set when the next one starts.
constexpr auto kMeasuringTime = std::chrono::milliseconds(300);

// Runs the call once untimed, then repeats it until 300 ms have passed. The last call is timed to
// its end, so a 200 ms call runs twice and gives 400 / 2 = 200 ms. At least one call is counted,
// so the division never meets zero.
double MicrosecondsPerCall(const std::function<void()>& call) {
  using Clock = std::chrono::steady_clock;
  call();  // warm up
  long calls = 0;
  const Clock::time_point start = Clock::now();
  Clock::time_point now = start;
  while (now - start < kMeasuringTime) {
    call();
    // Makes the compiler treat memory as read here, so the call's writes can't be dropped as
    // unused.
    benchmark::ClobberMemory();
    ++calls;
    now = Clock::now();
  }
  return std::chrono::duration<double, std::micro>(now - start).count() / static_cast<double>(calls);
}

struct Primitive {
  const char* name;
  std::function<void()> call;
};

}  // namespace
}  // namespace zoomling

int main() {
  using namespace zoomling;
  testing::TestMachine machine;
  // Negating the largest int can't overflow, while negating the smallest would.
  const int huge = std::numeric_limits<int>::max();
  const Primitive primitives[] = {
      {"Bar, whole screen", [] { Bar(0, 0, 639, 479); }},
      {"Line, screen diagonal", [] { Line(0, 0, 639, 479); }},
      {"Line, int range clipped", [huge] { Line(-huge, -huge, huge, huge); }},
      {"Circle r 5 (a figure)", [] { Circle(320, 240, 5); }},
      {"Circle r 200", [] { Circle(320, 240, 200); }},
      {"Circle r 100000 off-centre", [] { Circle(320, 100240, 100000); }},
      {"Ellipse arc 120 deg r 60", [] { Ellipse(136, 66, 150, -90, 60, 60); }},
      {"FillEllipse r 209 (title disc)", [] { FillEllipse(319, 239, 209, 209); }},
      {"PieSlice 90 deg r 179", [] { PieSlice(319, 239, 0, 90, 179); }},
      {"Bar clearing, then FloodFill of the screen",
       [] {
         // Each call wipes the previous flood first, so the fill starts from the same screen every
         // time; the figure covers both steps.
         SetFillStyle(kSolidFill, 0);
         Bar(0, 0, 639, 479);
         SetFillStyle(kSolidFill, 3);
         FloodFill(320, 240, 15);
       }},
      {"OutTextXY sans-serif size 8 title",
       [] {
         SetTextStyle(kSansSerifFont, kHorizDir, 8);
         OutTextXY(106, 160, "Zoomling!!!!");
       }},
      {"OutTextXY 8x8 font, 40 characters",
       [] {
         SetTextStyle(kDefaultFont, kHorizDir, 1);
         OutTextXY(0, 400, "Press ? for help and documentation......");
       }},
      {"ComposeScreen, 640 x 480 graphics",
       [&machine] { benchmark::DoNotOptimize(ComposeScreen(machine.pc, machine.pc.now_us)); }},
  };
  std::vector<std::uint8_t> frame(640 * 480);
  const double memset_us = MicrosecondsPerCall([&frame] {
    std::memset(frame.data(), 7, frame.size());
    benchmark::DoNotOptimize(frame.data());
  });
  std::printf("%-40s %12s %12s\n", "primitive", "us per call", "x memset");
  std::printf("%-40s %12.3f %12.2f\n", "memset of the frame", memset_us, 1.0);
  for (const Primitive& primitive : primitives) {
    const double us = MicrosecondsPerCall(primitive.call);
    std::printf("%-40s %12.3f %12.2f\n", primitive.name, us, us / memset_us);
  }
  testing::TestMachine text_machine(Adapter::kVga, false);
  const double text_us = MicrosecondsPerCall(
      [&text_machine] { benchmark::DoNotOptimize(ComposeScreen(text_machine.pc, text_machine.pc.now_us)); });
  std::printf("%-40s %12.3f %12.2f\n", "ComposeScreen, 720 x 400 text", text_us, text_us / memset_us);
  return 0;
}
