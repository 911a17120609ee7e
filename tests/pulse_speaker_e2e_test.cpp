// The speaker through a PulseAudio server of the test's own (a null sink), recorded from the
// sink's monitor: a tone written far ahead and then stopped inside what was written sounds only
// until its stop.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "hosts/pacing/wall_clock_pacer.h"
#include "hosts/window/pulse_speaker.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_directory.h"

namespace zoomling::testing {
namespace {

constexpr char kPulseAudio[] = "/usr/bin/pulseaudio";
constexpr char kRecorder[] = "/usr/bin/parec";
constexpr char kPlayer[] = "/usr/bin/pacat";
constexpr char kSinkName[] = "zoomling_test";
constexpr std::uint16_t kInaudible_hz = 30000;
constexpr std::int64_t kToneStart_us = 100'000;
constexpr std::int64_t kStop_us = 150'000;

pid_t Start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
  const pid_t child = fork();
  if (child != 0) return child;
  for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

// A child process, ended with the test however it ends.
class Child {
 public:
  Child(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
      : pid_(Start(arguments, environment)) {}
  ~Child() { Stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  bool started() const { return pid_ > 0; }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

struct Deliveries : AudioObserver {
  struct Delivery {
    std::int64_t wall_us, first_us, end_us, wall_minus_virtual_us, plays_wall_us;
  };
  std::vector<Delivery> taken;
  void Delivered(std::int64_t wall_us, std::int64_t first_us, std::size_t samples, std::int64_t wall_minus_virtual_us,
                 std::int64_t plays_wall_us) override {
    taken.push_back({wall_us, first_us, first_us + TimeOfSample_us(static_cast<std::int64_t>(samples)),
                     wall_minus_virtual_us, plays_wall_us});
  }
};

// The stretch of a recording louder than a quiet hum: [first, last] sample.
std::pair<std::size_t, std::size_t> LoudPart(const std::vector<std::int16_t>& samples) {
  auto loud = [](std::int16_t sample) { return std::abs(sample) > 1000; };
  const auto first = std::find_if(samples.begin(), samples.end(), loud);
  const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
  if (first == samples.end()) return {0, 0};
  return {static_cast<std::size_t>(first - samples.begin()), static_cast<std::size_t>(samples.rend() - last - 1)};
}

void SleepUntilVirtual(std::int64_t wall_minus_virtual_us, std::int64_t virtual_us) {
  std::this_thread::sleep_for(std::chrono::microseconds(virtual_us + wall_minus_virtual_us - WallClock_us()));
}

TEST(PulseSpeaker, AToneStoppedInsideAWriteAheadEndsAtItsStop) {
  if (access(kPulseAudio, X_OK) != 0 || access(kRecorder, X_OK) != 0 || access(kPlayer, X_OK) != 0) {
    GTEST_SKIP() << "no pulseaudio, parec and pacat";
  }
  const ScratchDirectory scratch;
  const std::string socket = scratch.PathOf("native");
  const std::vector<std::string> environment = {
      "HOME=" + scratch.path().string(), "XDG_RUNTIME_DIR=" + scratch.path().string(), "PULSE_SERVER=unix:" + socket};
  Child server({kPulseAudio, "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "-L",
                std::string("module-null-sink sink_name=") + kSinkName, "-L",
                "module-native-protocol-unix auth-anonymous=1 socket=" + socket},
               environment);
  ASSERT_TRUE(server.started());
  setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
  Deliveries deliveries;
  std::unique_ptr<PulseSpeaker> speaker;
  std::string error;
  for (int attempt = 0; attempt < 100 && !speaker; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    speaker = PulseSpeaker::Connect(0.4, &deliveries, error);
  }
  ASSERT_TRUE(speaker) << "the test's sound server did not answer: " << error;
  // Silence played throughout keeps the null sink awake, as other programs' sound keeps a sound
  // card's. Alone, a null sink sleeps in 2-second blocks, and it ends the one it is in before
  // waking.
  Child keeper({"/bin/sh", "-c", std::string("exec ") + kPlayer + " --latency-msec=20 --raw /dev/zero"}, environment);
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  const std::string recording = scratch.PathOf("monitor.raw");
  Child recorder({"/bin/sh", "-c",
                  std::string("exec ") + kRecorder + " --device=" + kSinkName +
                      ".monitor --raw --format=s16le --rate=48000 --channels=1 --latency-msec=10 > " + recording},
                 environment);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  const std::int64_t wall_minus_virtual_us = WallClock_us();
  speaker->Play(wall_minus_virtual_us);
  // A tone above what the stream can carry opens it without a sound, so that the heard tone
  // starts in a stream already under way.
  speaker->Change(0, kInaudible_hz);
  speaker->WriteAhead(wall_minus_virtual_us + kToneStart_us);
  SleepUntilVirtual(wall_minus_virtual_us, kToneStart_us);
  speaker->Change(kToneStart_us, 440);
  // Written to 330 ms while the game sleeps; then, awake at 150 ms, it stops the tone.
  speaker->WriteAhead(wall_minus_virtual_us + 300'000);
  SleepUntilVirtual(wall_minus_virtual_us, kStop_us);
  const std::int64_t stop_made_wall_us = WallClock_us();
  speaker->Change(kStop_us, 0);
  SleepUntilVirtual(wall_minus_virtual_us, 600'000);
  speaker->Service(WallClock_us());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  recorder.Stop();
  keeper.Stop();
  speaker.reset();
  server.Stop();

  // The stop was handed over before its time to play. A host thread that a busy computer wakes
  // late makes the stop late too, and the tone with it: what is checked is derived from where the
  // stop took effect, and lateness is allowed only in the direction a busy computer moves it.
  const auto stop = std::find_if(deliveries.taken.begin(), deliveries.taken.end(), [&](const auto& delivery) {
    return delivery.wall_us >= stop_made_wall_us && delivery.end_us > kStop_us;
  });
  ASSERT_NE(stop, deliveries.taken.end());
  const std::int64_t stopped_us = std::max<std::int64_t>(kStop_us, stop->first_us);
  const std::int64_t plays_wall_us = stop->plays_wall_us + (stopped_us - stop->first_us);
  EXPECT_LT(stop->wall_us, plays_wall_us);
  EXPECT_GE(static_cast<double>(plays_wall_us - (stopped_us + wall_minus_virtual_us)), kPlaybackDelay_us - 2000.0);

  // The tone was written ahead to 300 ms: a stop that was not taken lets it sound its 200 ms. A
  // stream that a busy server lets run dry for a moment stretches what the monitor hears a little.
  const std::string bytes = ReadWholeFile(recording);
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::copy_n(bytes.data(), samples.size() * 2, reinterpret_cast<char*>(samples.data()));
  const auto [first, last] = LoudPart(samples);
  const double sounded_ms = static_cast<double>(last - first) * 1000.0 / kSampleRate_hz;
  const double until_stop_ms = static_cast<double>(stopped_us - 100'000) / 1000.0;
  EXPECT_GT(sounded_ms, 0.0) << "the tone was never heard";
  EXPECT_LT(sounded_ms, until_stop_ms + 25.0) << "the tone sounded from sample " << first << " to " << last;
}

}  // namespace
}  // namespace zoomling::testing
