#pragma once
// Runs the built game (on the headless host unless told otherwise) in a fresh directory of its own, as a player would
// start it, and keeps what it left: exit status, stderr, trace, files, and what the run cost the
// computer (wall time, peak memory). Tests and benchmarks both start the game this way.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/scratch_directory.h"
#include "tests/support/trace.h"

namespace zoomling::testing {

struct GameRunOptions {
  std::string host = "headless";                                 // ZOOMLING_HOST
  std::string script;                                            // the ZOOMLING_SCRIPT text
  std::vector<std::string> arguments;                            // after the program name
  std::vector<std::pair<std::string, std::string>> environment;  // extra variables (ZOOMLING_*, HOME ...)
  bool ship_description_file = true;                             // copy the shipped file_id.diz into the directory
  bool record_wav = false;                                       // ZOOMLING_WAV=run.wav
  bool record_trace = true;                                      // ZOOMLING_TRACE=trace.txt
  std::vector<std::pair<std::string, std::string>> files;        // written into the directory first
  std::filesystem::path directory;                               // run again where an earlier run left its files
  std::filesystem::path program;                                 // empty: the built game
  std::function<void(const std::filesystem::path&)> prepare;     // puts more into the directory first
  unsigned wall_limit_s = 60;  // a run that hangs is ended by SIGALRM after this many seconds
};

struct GameRunResult {
  int exit_status = -1;
  std::string stderr_text;
  TraceEvents trace;     // ZOOMLING_TRACE, event by event
  double wall_s = 0;     // from start to exit
  long peak_rss_kb = 0;  // the game process's largest resident set
  std::filesystem::path directory;
  std::shared_ptr<ScratchDirectory> owned_directory;  // none when the run reused an earlier one's

  std::string ReadFile(const std::string& name) const;  // "" when missing
  bool HasFile(const std::string& name) const;
  // The trace's events of one name, e.g. "tone".
  TraceEvents Events(std::string_view name) const { return EventsNamed(trace, name); }
};

GameRunResult RunGame(const GameRunOptions& options);

// One line of a script: "1234.567 COMMAND".
std::string ScriptLine(double time_ms, const std::string& command);

std::filesystem::path SourceDir();

// A script that skips the logo, then presses Esc until the match has ended and the goodbye is
// answered: a whole short run, which writes zom.bat.
std::string PlayAShortMatch();

}  // namespace zoomling::testing
