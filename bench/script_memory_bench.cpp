// How much memory a long script costs the headless host: the game's peak resident set with a
// script of some size, less its peak with a script of one line (the anchor, in the same run),
// against the script's size. Scripts of each kind of line: a recording's keystrokes, the
// shortest lines there are, and long lines of typed text. The script is written to its file bit
// by bit: a forked game counts the memory its parent held in its peak, so this process stays
// small. Prints the figures; fails only when the game cannot be run.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/game_run.h"

namespace {

constexpr std::size_t kMebibyte = 1 << 20;

// The game's peak resident set in KiB with a script of about size_bytes whose first line quits,
// so that the run costs its reading alone; -1 when it did not run as it should.
long PeakRss_kb(std::size_t size_bytes, const std::string& line, std::size_t& written_bytes) {
  written_bytes = 0;
  const auto write_script = [&](const std::filesystem::path& directory) {
    std::ofstream script(directory / "script.txt", std::ios::binary);
    script << "0 quit\n";
    for (written_bytes = 7; written_bytes < size_bytes; written_bytes += line.size()) script << line;
  };
  const zoomling::testing::GameRunResult run =
      zoomling::testing::RunGame({.record_trace = false, .prepare = write_script, .wall_limit_s = 600});
  if (run.exit_status != 0) {
    std::fprintf(stderr, "script_memory_bench: the run ended with status %d: %s\n", run.exit_status,
                 run.stderr_text.c_str());
    return -1;
  }
  return run.peak_rss_kb;
}

}  // namespace

int main() {
  std::size_t anchor_bytes = 0;
  const long anchor_kb = PeakRss_kb(0, "", anchor_bytes);
  if (anchor_kb < 0) return 1;
  std::printf("the game with a one-line script: %ld KiB at its peak (the anchor)\n", anchor_kb);
  const struct {
    const char* kind;
    std::string line;
  } kinds[] = {
      {"a recording's keystrokes", "12345.678 key Up\n"},
      {"the shortest lines", "0 key a\n"},
      {"typed text, 1000 characters a line", "0 type " + std::string(1000, 'x') + "\n"},
  };
  for (const auto& kind : kinds) {
    for (const std::size_t size_mib : {std::size_t{16}, std::size_t{64}, std::size_t{252}}) {
      std::size_t script_bytes = 0;
      const long peak_kb = PeakRss_kb(size_mib * kMebibyte, kind.line, script_bytes);
      if (peak_kb < 0) return 1;
      const double script_kb = static_cast<double>(script_bytes) / 1024.0;
      std::printf("%-36s %4zu MiB: peak %8ld KiB, above the anchor %8ld KiB = %.2f x the script\n", kind.kind, size_mib,
                  peak_kb, peak_kb - anchor_kb, static_cast<double>(peak_kb - anchor_kb) / script_kb);
    }
  }
  return 0;
}
