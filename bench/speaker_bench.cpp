// Figures for the headless host's speed: the sound renderer, one step of virtual time, and the
// built game's attract loop in virtual seconds per real second (it must reach 2000).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "hosts/sound/speaker_renderer.h"
#include "shell/platform/pc.h"
#include "shell/platform/time_units.h"

extern char** environ;

namespace zoomling {
namespace {

// Renders one second a step; a frequency of 0 is the speaker at rest.
void BM_Render(benchmark::State& state) {
  SpeakerRenderer renderer;
  std::vector<std::int16_t> samples;
  samples.reserve(kSampleRate_hz);
  if (state.range(0) > 0) renderer.Change(0, static_cast<std::uint16_t>(state.range(0)));
  std::uint64_t time_us = 0;
  for (auto _ : state) {
    samples.clear();
    time_us += kMicrosecondsPerSecond;
    renderer.RenderUntil(time_us, samples);
    benchmark::DoNotOptimize(samples.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSampleRate_hz);
}
BENCHMARK(BM_Render)->ArgName("frequency_hz")->Arg(440)->Arg(15000)->Arg(0);

// One keyboard poll's worth of virtual time on the headless host with nothing due.
void BM_HeadlessPollStep(benchmark::State& state) {
  HeadlessSettings settings;
  settings.time_limit_ms = 1000000000000ull;
  settings.script.commands.push_back(
      ScriptCommand{.time_us = ~0ull >> 2, .keystroke_count = 0, .action = ScriptAction::kQuit});
  HeadlessHost host(std::move(settings));
  Pc pc(host, PcSettings{});
  for (auto _ : state) pc.AdvanceBy(100);
  benchmark::DoNotOptimize(pc.now_us);
}
BENCHMARK(BM_HeadlessPollStep);

// The built game left alone in its attract loop for ten virtual minutes.
void BM_AttractLoop(benchmark::State& state) {
  const std::filesystem::path game = ZOOMER_PATH;
  std::string directory_pattern = (std::filesystem::temp_directory_path() / "zoomling-bench-XXXXXX").string();
  if (mkdtemp(directory_pattern.data()) == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::filesystem::path directory = directory_pattern;
  std::filesystem::copy_file(game.parent_path() / "file_id.diz", directory / "file_id.diz");
  constexpr double kVirtualSeconds = 600;
  std::vector<std::string> environment = {"ZOOMLING_HOST=headless", "ZOOMLING_LIMIT_MS=600000",
                                          "ZOOMLING_WAV=" + (directory / "run.wav").string()};
  if (state.range(0) == 0) environment.pop_back();
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::string program = game.string();
  char* argv[] = {program.data(), nullptr};
  double real_seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(directory);
    pid_t child = 0;
    const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    std::filesystem::current_path(previous);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
      state.SkipWithError("cannot start the game");
      break;
    }
    int status = 0;
    waitpid(child, &status, 0);
    real_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["virtual_per_real"] = kVirtualSeconds * static_cast<double>(state.iterations()) / real_seconds;
  std::filesystem::remove_all(directory);
}
BENCHMARK(BM_AttractLoop)->Arg(0)->Arg(1)->ArgName("wav")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace zoomling

BENCHMARK_MAIN();
