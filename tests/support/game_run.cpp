/*
 * Starts the game as a child process in a prepared directory and collects what it leaves behind.
 * RunGame lays out the files, builds the environment and arguments, forks, and waits for the child
 * before it reads stderr and the trace. Parent and child share only the directory and the exit
 * status, so the outputs are read after the wait.
 */
#include "tests/support/game_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <stdexcept>

#include "tests/support/file_contents.h"

namespace zoomling::testing {

std::string ScriptLine(double time_ms, const std::string& command) {
  std::ostringstream line;
  // Fixed notation matters for long runs: by default a stream would print 1234567 ms as
  // 1.23457e+06.
  line << std::fixed << std::setprecision(3) << time_ms << " " << command << "\n";
  return line.str();
}

std::filesystem::path SourceDir() { return ZOOMLING_SOURCE_DIR; }

std::string GameRunResult::ReadFile(const std::string& name) const { return ReadWholeFile(directory / name); }

bool GameRunResult::HasFile(const std::string& name) const { return std::filesystem::exists(directory / name); }

GameRunResult RunGame(const GameRunOptions& options) {
  GameRunResult result;
  if (options.directory.empty()) {
    result.owned_directory = std::make_shared<ScratchDirectory>();
    result.directory = result.owned_directory->path();
  } else {
    result.directory = options.directory;
  }
  if (options.ship_description_file) {
    std::filesystem::copy_file(SourceDir() / "file_id.diz", result.directory / "file_id.diz",
                               std::filesystem::copy_options::overwrite_existing);
  }
  for (const auto& [name, bytes] : options.files) {
    std::ofstream(result.directory / name, std::ios::binary) << bytes;
  }
  // Written after options.files, so a script.txt among those is replaced; prepare runs last and
  // can still change anything.
  std::ofstream(result.directory / "script.txt", std::ios::binary) << options.script;
  if (options.prepare) options.prepare(result.directory);

  // This list becomes the child's entire environment; nothing is inherited from the test process,
  // so a developer's own settings cannot alter a run.
  std::vector<std::pair<std::string, std::string>> variables = {
      {"ZOOMLING_HOST", options.host}, {"ZOOMLING_SCRIPT", "script.txt"}, {"PATH", "/usr/bin:/bin"}};
  if (options.record_trace) variables.emplace_back("ZOOMLING_TRACE", "trace.txt");
  if (options.record_wav) variables.emplace_back("ZOOMLING_WAV", "run.wav");
  // The options' variables take the place of the defaults of the same name.
  for (const auto& variable : options.environment) {
    std::erase_if(variables, [&](const auto& set) { return set.first == variable.first; });
    variables.push_back(variable);
  }
  std::vector<std::string> environment;
  for (const auto& [name, value] : variables) environment.push_back(name + "=" + value);

  std::vector<std::string> arguments = {"zoomer"};
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());

  const auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("game run: fork failed");
  // The child leaves through _exit on failure, which skips the exit handlers and stream buffers
  // copied from the parent. Status 126 means the directory could not be entered, 127 that the
  // program could not be started.
  if (child == 0) {
    if (chdir(result.directory.c_str()) != 0) _exit(126);
    int error_file = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int null_file = open("/dev/null", O_RDWR);
    dup2(null_file, 0);
    dup2(null_file, 1);
    dup2(error_file, 2);
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    // A pending alarm survives execve, so the limit applies to the game itself.
    alarm(options.wall_limit_s);
    execve(options.program.empty() ? ZOOMER_PATH : options.program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 rather than waitpid, because it also reports the resource usage of this one child.
  if (wait4(child, &status, 0, &usage) != child) throw std::runtime_error("game run: lost the game's process");
  result.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.peak_rss_kb = usage.ru_maxrss;
  // Death by a signal is reported as a shell does it: SIGALRM, 14 on Linux, gives 142.
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.stderr_text = ReadWholeFile(result.directory / "stderr.txt");
  if (options.record_trace) result.trace = ParseTrace(ReadWholeFile(result.directory / "trace.txt"));
  return result;
}

std::string PlayAShortMatch() {
  std::ostringstream script;
  script << "1000 key x\n";
  // The presses run from 1500 ms to 210800 ms, 700 ms apart.
  for (int attempt = 0; attempt < 300; ++attempt) script << 1500 + 700 * attempt << " key Esc\n";
  return script.str();
}

}  // namespace zoomling::testing
