// The unattended attract loop, run by the built game on the headless host: how much virtual time
// passes per wall-clock second, and whether a day of title and story needs more memory than ten
// minutes do. Prints its figures; fails only when the game cannot be run.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kTimeLimitExitStatus = 4;
constexpr std::uint64_t kTenMinutes_ms = 10ull * 60 * 1000;
constexpr std::uint64_t kOneDay_ms = 24ull * 60 * 60 * 1000;

struct RunFigures {
  bool ok = false;
  int exit_status = -1;
  double wall_s = 0.0;
  long peak_rss_kb = 0;
};

std::filesystem::path MakeRunDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zoomling-attract-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// The game in a directory of its own with the shipped description file and a script without keys.
RunFigures RunUnattended(std::uint64_t limit_ms) {
  RunFigures figures;
  const std::filesystem::path game = ZOOMER_PATH;
  const std::filesystem::path directory = MakeRunDirectory();
  if (directory.empty()) {
    std::fprintf(stderr, "attract_bench: no temporary directory\n");
    return figures;
  }
  std::error_code error;
  std::filesystem::copy_file(game.parent_path() / "file_id.diz", directory / "file_id.diz", error);
  if (error) {
    std::fprintf(stderr, "attract_bench: no file_id.diz beside %s: %s\n", game.c_str(), error.message().c_str());
    return figures;
  }
  std::ofstream(directory / "script.txt") << "# unattended: no keys at all\n";

  std::vector<std::string> environment = {"ZOOMLING_HOST=headless", "ZOOMLING_SCRIPT=script.txt",
                                          "ZOOMLING_LIMIT_MS=" + std::to_string(limit_ms), "PATH=/usr/bin:/bin"};
  std::string program_name = "zoomer";

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    std::fprintf(stderr, "attract_bench: fork failed\n");
    return figures;
  }
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    const int null_file = open("/dev/null", O_RDWR);
    const int error_file = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null_file, 0);
    dup2(null_file, 1);
    dup2(error_file, 2);
    std::vector<char*> argv = {program_name.data(), nullptr};
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    execve(game.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) {
    std::fprintf(stderr, "attract_bench: lost the game's process\n");
    return figures;
  }
  figures.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  figures.peak_rss_kb = usage.ru_maxrss;
  figures.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  figures.ok = figures.exit_status == kTimeLimitExitStatus;
  if (!figures.ok) {
    std::fprintf(stderr, "attract_bench: the game ended with status %d before the time limit (see %s)\n",
                 figures.exit_status, (directory / "stderr.txt").c_str());
  } else {
    std::filesystem::remove_all(directory, error);
  }
  return figures;
}

void Report(const char* name, std::uint64_t limit_ms, const RunFigures& figures) {
  const double virtual_s = static_cast<double>(limit_ms) / 1000.0;
  std::printf("%-12s virtual %9.0f s   wall %7.2f s   %8.0f x real time   peak RSS %7ld KiB\n", name, virtual_s,
              figures.wall_s, virtual_s / figures.wall_s, figures.peak_rss_kb);
}

}  // namespace

int main() {
  const RunFigures short_run = RunUnattended(kTenMinutes_ms);
  if (!short_run.ok) return 1;
  Report("ten minutes", kTenMinutes_ms, short_run);
  const RunFigures long_run = RunUnattended(kOneDay_ms);
  if (!long_run.ok) return 1;
  Report("one day", kOneDay_ms, long_run);
  std::printf("peak RSS growth over the day: %ld KiB\n", long_run.peak_rss_kb - short_run.peak_rss_kb);
  return 0;
}
