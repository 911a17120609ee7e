/*
 * Replays a recording on a headless host that looks at the match while the program runs, then
 * prints how the match came out. VerifyRecording sets up the run from the recording and a
 * temporary folder, and VerifyingHost wraps the headless host, compares successive match readings
 * and leaves the run by an exception once the match is over. Its Outcome is the one result passed
 * on to Print. The recording must be read first, since the arguments, start time, machine and time
 * limit are all taken from it before it is moved into the host.
 */
#include "hosts/launcher/match_verify.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "base/program_file.h"
#include "base/terminal_text.h"
#include "hosts/environment/player_folder.h"
#include "hosts/headless/headless_host.h"
#include "hosts/launcher/program_run.h"
#include "hosts/launcher/shared_recording.h"
#include "shell/platform/program_exit.h"
#include "shell/platform/time_units.h"

namespace zoomling {
namespace {

namespace fs = std::filesystem;

enum class Ending { kNoMatch, kUnfinished, kPlayerWins, kOrbWins, kTie, kLeftWithEsc };

// These names go into the JSON output unescaped, so a new one must hold no quote or backslash.
const char* EndingName(Ending ending) {
  switch (ending) {
    case Ending::kPlayerWins:
      return "player wins";
    case Ending::kOrbWins:
      return "orb wins";
    case Ending::kTie:
      return "tie";
    case Ending::kLeftWithEsc:
      return "left with Esc";
    case Ending::kNoMatch:
      return "no match";
    case Ending::kUnfinished:
      return "unfinished";
  }
  return "";
}

struct Outcome {
  Ending ending = Ending::kNoMatch;
  MatchReading match;
  int points = 0;
  std::uint64_t time_us = 0;  // when the verdict fell (or the match was left)
};

// The headless host, watching the match at each step of virtual time it is shown (at least every
// 10 ms of it): each change of the thrusts is a point (a tie raises both at once), and the run
// ends as soon as the match does.
class VerifyingHost : public Host {
 public:
  VerifyingHost(HeadlessSettings settings, MatchReading (*read_match)())
      : inner_(std::move(settings)), read_match_(read_match) {}

  // The look comes before the inner host's turn: when it finds the match decided, End throws and
  // the inner host never sees this step.
  void AdvanceTo(Pc& pc) override {
    Watch(pc);
    inner_.AdvanceTo(pc);
  }
  bool KeystrokesMayArrive(const Pc& pc) override { return inner_.KeystrokesMayArrive(pc); }
  void SpeakerChanged(const Pc& pc) override { inner_.SpeakerChanged(pc); }
  void ModeEntered(const Pc& pc) override {
    inner_.ModeEntered(pc);
    // Leaving a match for the text screen ends it: with Esc, when no thrust has won.
    if (started_ && !pc.video.graphics_mode) End(pc, Ending::kLeftWithEsc);
  }
  void KeyRead(const Pc& pc, std::uint8_t code) override { inner_.KeyRead(pc, code); }
  // A run that stopped without End has no ending yet: it is unfinished if a match was seen,
  // otherwise there was none. After End the ending stands.
  int Finish(const Pc& pc, int exit_status) override {
    if (!ended_) outcome_.ending = started_ ? Ending::kUnfinished : Ending::kNoMatch;
    return inner_.Finish(pc, exit_status);
  }

  const Outcome& outcome() const { return outcome_; }

 private:
  // A player thrust of zero or less is taken as no match yet. The first positive reading is only
  // the baseline; later ones are compared with the last. From 8.0 and 8.0 to 8.5 and 8.0 is one
  // point, and so is a change of both between two looks.
  void Watch(const Pc& pc) {
    if (ended_) return;
    const MatchReading now = read_match_();
    if (now.player_thrust <= 0) return;
    if (started_ && (now.player_thrust != last_.player_thrust || now.orb_thrust != last_.orb_thrust)) {
      ++outcome_.points;
    }
    started_ = true;
    // Must follow the comparison above, which needs the previous reading.
    last_ = now;
    if (!now.decided) return;
    End(pc, now.player_thrust > now.orb_thrust   ? Ending::kPlayerWins
            : now.orb_thrust > now.player_thrust ? Ending::kOrbWins
                                                 : Ending::kTie);
  }

  // Never returns: the exception unwinds out of the program, so everything must be stored before
  // the throw. The match is read afresh because a match left with Esc comes here without a reading
  // from Watch.
  void End(const Pc& pc, Ending ending) {
    outcome_.ending = ending;
    outcome_.match = read_match_();
    outcome_.time_us = pc.now_us;
    ended_ = true;
    throw ProgramExit{0};
  }

  HeadlessHost inner_;
  MatchReading (*read_match_)();
  MatchReading last_;
  bool started_ = false;
  bool ended_ = false;
  Outcome outcome_;
};

// The game checks its description file at every start: the run gets a folder of its own with the
// shipped one, so that verifying writes nothing where it was not asked to.
class ScratchFolder {
 public:
  // On failure returns false with the reason in error; the caller prints it.
  bool Make(const std::string& shipped_description, std::string& error) {
    const fs::path shipped = shipped_description.empty() ? ShippedDescriptionFile() : fs::path(shipped_description);
    std::error_code code;
    // mkdtemp replaces the six X's in place, so the string holds the real folder name afterwards.
    std::string pattern = (fs::temp_directory_path(code) / "zoomling-verify-XXXXXX").string();
    if (code || mkdtemp(pattern.data()) == nullptr) {
      error = "cannot make a folder to replay in";
      return false;
    }
    // Set before the copy, so that the destructor also removes the folder when the copy fails.
    path_ = pattern;
    if (!fs::copy_file(shipped, path_ / "file_id.diz", code)) {
      error = "cannot copy the shipped " + ForTerminal(shipped.string()) + ": " + code.message();
      return false;
    }
    return true;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  // The installed data folder comes first, then the program's own folder, and the current
  // directory only when the program's path is unknown.
  static fs::path ShippedDescriptionFile() {
    if (const auto data = InstalledDataFolder()) return *data / "file_id.diz";
    const auto program = ThisProgramFile();
    return program ? program->parent_path() / "file_id.diz" : fs::path("file_id.diz");
  }
  fs::path path_;
};

// Whole milliseconds and three padded digits, in integers so nothing is rounded: 5042 microseconds
// give "5.042".
std::string Milliseconds3(std::uint64_t time_us) {
  char text[32];
  std::snprintf(text, sizeof text, "%" PRIu64 ".%03" PRIu64, time_us / kMicrosecondsPerMillisecond,
                time_us % kMicrosecondsPerMillisecond);
  return text;
}

// Without a match the text form stops after the machine, while the JSON form keeps all its fields.
// The time goes into the JSON unquoted, as a number.
void Print(const Outcome& outcome, Machine machine, bool json) {
  const MatchReading& match = outcome.match;
  const std::string machine_name(MachineName(machine));
  if (json) {
    std::printf(
        "{\"verdict\": \"%s\", \"player_thrust\": %.1f, \"orb_thrust\": %.1f, \"points\": %d, \"verdict_ms\": %s, "
        "\"machine\": \"%s\", \"delay_ms\": %d, \"precision\": %.6g}\n",
        EndingName(outcome.ending), match.player_thrust, match.orb_thrust, outcome.points,
        Milliseconds3(outcome.time_us).c_str(), machine_name.c_str(), match.delay_ms, match.precision);
    return;
  }
  std::printf("verdict: %s\n", EndingName(outcome.ending));
  if (outcome.ending == Ending::kNoMatch) {
    std::printf("machine: %s\n", machine_name.c_str());
    return;
  }
  std::printf("player thrust: %.1f m/s^2\norb thrust: %.1f m/s^2\npoints: %d\ntime to verdict: %s ms\n",
              match.player_thrust, match.orb_thrust, outcome.points, Milliseconds3(outcome.time_us).c_str());
  std::printf("machine: %s\ndelay: %d ms\nprecision: %.6g\n", machine_name.c_str(), match.delay_ms, match.precision);
}

}  // namespace

int VerifyRecording(const std::string& link_or_file, bool json, PcSettings settings, void (*program)(),
                    MatchReading (*read_match)(), const std::string& shipped_description) {
  std::optional<Script> recording = ReadSharedRecording("--verify", link_or_file);
  if (!recording) return kBadSetupStatus;
  // Lives until this function returns, so the folder outlasts the run and is removed on every
  // return path.
  ScratchFolder folder;
  std::string error;
  if (!folder.Make(shipped_description, error)) {
    SayOnStderr("zoomer: --verify: ", error);
    return kBadSetupStatus;
  }
  // Only the program's name is kept from the caller's arguments; the rest comes from the
  // recording.
  settings.arguments = CommandLineOf(*recording, {settings.arguments.empty() ? "zoomer" : settings.arguments[0]});
  settings.start_time_of_day_us = recording->start_time_of_day_us.value_or(kDefaultStartTimeOfDay_us);
  settings.machine = recording->machine.value_or(kDefaultMachine);
  settings.current_directory = folder.path().string();
  HeadlessSettings headless;
  // A recording that keeps the game busy without a key (its attract mode) stops an hour after
  // its last command.
  const std::uint64_t last_us = recording->commands.empty() ? 0 : recording->commands.back().time_us;
  // For a last command at 90,500,000 microseconds the limit is 90,500 ms plus the default.
  headless.time_limit_ms = last_us / kMicrosecondsPerMillisecond + kDefaultTimeLimit_ms;
  headless.script = std::move(*recording);
  // Copied now, because settings is moved into the run and Print needs the machine afterwards.
  const Machine machine = settings.machine;
  VerifyingHost host(std::move(headless), read_match);
  RunProgram(host, std::move(settings), program);
  const Outcome& outcome = host.outcome();
  if (outcome.ending == Ending::kUnfinished) {
    SayOnStderr("zoomer: --verify: the recording ends before its match does; there is no result to check");
    return kUnverifiedStatus;
  }
  Print(outcome, machine, json);
  // Output is buffered, so a failed write, as on a full disk, may show only at this flush.
  return std::fflush(stdout) == 0 ? 0 : kOutputLostStatus;
}

}  // namespace zoomling
