// Scripts and recordings: any bytes either parse or fail with a ScriptError; a parsed script keeps
// its commands in time order with their keystrokes and files counted out; written again as a
// recording writes it, it parses to the same commands; and a replay takes exactly the scripts
// that write no file.

#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hosts/input/key_names.h"
#include "hosts/script/script.h"
#include "shell/platform/cp437.h"
#include "shell/platform/time_units.h"

namespace {

using zoomling::Script;
using zoomling::ScriptAction;

void Require(bool holds) {
  if (!holds) std::abort();
}

std::string TimeText(std::uint64_t time_us) {
  char text[48];
  std::snprintf(text, sizeof text, "%" PRIu64 ".%03" PRIu64, time_us / zoomling::kMicrosecondsPerMillisecond,
                time_us % zoomling::kMicrosecondsPerMillisecond);
  return text;
}

std::string ClockText(std::uint64_t time_of_day_us) {
  const std::uint64_t centiseconds = time_of_day_us / 10'000;
  char text[32];
  std::snprintf(text, sizeof text, "%02" PRIu64 ":%02" PRIu64 ":%02" PRIu64 ".%02" PRIu64, centiseconds / 360'000,
                centiseconds / 6'000 % 60, centiseconds / 100 % 60, centiseconds % 100);
  return text;
}

// The script as a session recording writes it: a line per keystroke, a name or the character typed.
std::string Rewritten(const Script& script) {
  std::string text;
  if (script.start_time_of_day_us) text += "0 clock " + ClockText(*script.start_time_of_day_us) + "\n";
  if (script.machine) text += "0 machine " + std::string(zoomling::MachineName(*script.machine)) + "\n";
  std::size_t keystroke = 0;
  std::size_t file = 0;
  std::size_t machine = 0;
  for (const zoomling::ScriptCommand& command : script.commands) {
    const std::string time = TimeText(command.time_us);
    switch (command.action) {
      case ScriptAction::kKeys:
        for (std::uint32_t index = 0; index < command.keystroke_count; ++index, ++keystroke) {
          const zoomling::Keystroke typed = script.keystrokes[keystroke];
          const std::string name = zoomling::NameOfKeystroke(typed);
          text += time +
                  (name.empty() ? " type " + zoomling::Cp437ToUtf8(std::string(1, static_cast<char>(typed.code)))
                                : " key " + name) +
                  "\n";
        }
        break;
      case ScriptAction::kShot:
      case ScriptAction::kScreen:
        text +=
            time + (command.action == ScriptAction::kShot ? " shot " : " screen ") + script.files[file++].path + "\n";
        break;
      case ScriptAction::kMachine:
        text += time + " machine " + std::string(zoomling::MachineName(script.machines[machine++])) + "\n";
        break;
      case ScriptAction::kQuit:
        text += time + " quit\n";
        break;
    }
  }
  return text;
}

// The commands one by one, every keystroke a command of its own.
struct Flat {
  std::string steps;
  std::string files;
};

Flat Flattened(const Script& script) {
  Flat flat;
  std::size_t keystroke = 0;
  for (const zoomling::ScriptCommand& command : script.commands) {
    const std::string time = TimeText(command.time_us);
    if (command.action != ScriptAction::kKeys) flat.steps += time + " " + std::to_string(int(command.action)) + "\n";
    for (std::uint32_t index = 0; index < command.keystroke_count; ++index, ++keystroke) {
      const zoomling::Keystroke typed = script.keystrokes[keystroke];
      flat.steps += time + " " + std::to_string(typed.code) + (typed.extended ? "x" : "") + "\n";
    }
  }
  for (const zoomling::ScriptFile& file : script.files) flat.files += file.path + '\n';
  for (const zoomling::Machine machine : script.machines)
    flat.files += std::string(zoomling::MachineName(machine)) + '\n';
  return flat;
}

void RequireWellFormed(const Script& script) {
  std::uint64_t keystrokes = 0;
  std::size_t files = 0;
  std::uint64_t time_us = 0;
  for (const zoomling::ScriptCommand& command : script.commands) {
    Require(command.time_us >= time_us);
    time_us = command.time_us;
    keystrokes += command.keystroke_count;
    Require((command.action == ScriptAction::kKeys) == (command.keystroke_count > 0));
    if (command.action == ScriptAction::kShot || command.action == ScriptAction::kScreen) ++files;
  }
  Require(keystrokes == script.keystrokes.size());
  Require(files == script.files.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Script script;
  try {
    script = zoomling::ParseScript(text);
  } catch (const zoomling::ScriptError&) {
    return 0;
  }
  RequireWellFormed(script);

  bool replayable = true;
  try {
    zoomling::RequireRecordingCommands(script);
  } catch (const zoomling::ScriptError&) {
    replayable = false;
  }
  Require(replayable == script.files.empty());

  // The host refuses a script whose file it may not write before the run starts; the rest must
  // come through a rewrite unchanged.
  for (const zoomling::ScriptFile& file : script.files) {
    if (!zoomling::WhyNotBelowCurrentFolder(file.path).empty()) return 0;
  }
  const std::string rewritten = Rewritten(script);
  Script again;
  try {
    again = zoomling::ParseScript(rewritten);
  } catch (const zoomling::ScriptError& error) {
    std::fprintf(stderr, "the rewritten script fails: %s\n", error.what());
    std::abort();
  }
  const Flat before = Flattened(script);
  const Flat after = Flattened(again);
  Require(before.steps == after.steps && before.files == after.files);
  Require(again.start_time_of_day_us == script.start_time_of_day_us && again.machine == script.machine);
  return 0;
}
