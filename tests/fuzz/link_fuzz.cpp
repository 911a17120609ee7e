// Replay links on any bytes, three ways: as a link's text, as the packed recording inside a link,
// and as the makings of a session. Whatever decodes fails with a LinkError or gives a recording a
// game could have made, which encodes to a link that decodes to it again and encodes to itself;
// and a session built from the bytes, as a host logs it, comes back from its link as it went.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/script/recording_link.h"
#include "shell/platform/time_units.h"
#include "tests/support/flat_recording.h"

namespace {

using zoomling::Script;
using zoomling::ScriptAction;
using zoomling::testing::Flatten;

void Require(bool holds) {
  if (!holds) std::abort();
}

// As far as the link's own limits go: a century of virtual time, and a DOS command line.
constexpr std::uint64_t kLatestTime_us = 100ull * 365 * zoomling::kMicrosecondsPerDay;
constexpr std::size_t kLongestCommandLine_bytes = 127;

bool FitsACommandLine(const std::vector<std::string>& arguments) {
  std::size_t length = 0;
  for (const std::string& argument : arguments) {
    if (argument.empty() || argument.find_first_of(std::string_view(" \t\0", 3)) != std::string::npos) return false;
    length += argument.size() + 1;
  }
  return length <= kLongestCommandLine_bytes;
}

// A decoded recording: one a game could have made, and its link is the same recording's.
void RequireSound(const Script& recording) {
  Require(recording.files.empty());
  std::uint64_t keystrokes = 0;
  std::size_t machine_changes = 0;
  std::uint64_t time_us = 0;
  for (const zoomling::ScriptCommand& command : recording.commands) {
    Require(command.time_us >= time_us && command.time_us <= kLatestTime_us);
    time_us = command.time_us;
    Require((command.action == ScriptAction::kKeys) == (command.keystroke_count > 0));
    Require(command.action == ScriptAction::kKeys || command.action == ScriptAction::kQuit ||
            command.action == ScriptAction::kMachine);
    keystrokes += command.keystroke_count;
    if (command.action == ScriptAction::kMachine) ++machine_changes;
  }
  Require(keystrokes == recording.keystrokes.size() && machine_changes == recording.machines.size());
  Require(!recording.start_time_of_day_us ||
          *recording.start_time_of_day_us < static_cast<std::uint64_t>(zoomling::kMicrosecondsPerDay));
  Require(!recording.arguments || FitsACommandLine(*recording.arguments));

  const std::string link = zoomling::LinkOfRecording(recording);
  const Script again = zoomling::RecordingOfLink(link);
  Require(Flatten(again) == Flatten(recording));
  Require(zoomling::LinkOfRecording(again) == link);
}

// The outcome of a decode: the recording, or the error's text.
struct Outcome {
  std::optional<Script> recording;
  std::string error;
};

template <typename Decode>
Outcome Decoded(Decode decode) {
  try {
    return {decode(), {}};
  } catch (const zoomling::LinkError& error) {
    return {std::nullopt, error.what()};
  }
}

constexpr std::array<zoomling::Machine, 4> kMachines = {zoomling::Machine::k286, zoomling::Machine::k386,
                                                        zoomling::Machine::k486, zoomling::Machine::kPentium};

// A session from the bytes: its settings, then keystrokes, machine changes and quits, most of them
// close together.
Script SessionOf(FuzzedDataProvider& bytes) {
  Script session;
  const auto parts = bytes.ConsumeIntegral<std::uint8_t>();
  if ((parts & 1) != 0) {
    session.start_time_of_day_us = bytes.ConsumeIntegralInRange<std::uint64_t>(0, zoomling::kMicrosecondsPerDay - 1);
  }
  if ((parts & 2) != 0) session.machine = bytes.PickValueInArray(kMachines);
  if ((parts & 4) != 0) {
    auto& arguments = session.arguments.emplace();
    for (auto count = bytes.ConsumeIntegralInRange(0, 4); count > 0; --count) {
      arguments.push_back(bytes.ConsumeRandomLengthString(80));
    }
  }
  std::uint64_t time_us = 0;
  while (bytes.remaining_bytes() > 0) {
    const auto pause = bytes.ConsumeIntegralInRange(0, 7);
    const std::uint64_t longest_us = std::min(pause == 0  ? 0
                                              : pause < 6 ? 400'000
                                                          : kLatestTime_us,
                                              kLatestTime_us - time_us);
    time_us += bytes.ConsumeIntegralInRange<std::uint64_t>(0, longest_us);
    const auto kind = bytes.ConsumeIntegralInRange(0, 15);
    if (kind == 0) {
      session.commands.push_back({.time_us = time_us, .action = ScriptAction::kQuit});
      continue;
    }
    if (kind == 1) {
      session.machines.push_back(bytes.PickValueInArray(kMachines));
      session.commands.push_back({.time_us = time_us, .action = ScriptAction::kMachine});
      continue;
    }
    session.keystrokes.push_back({bytes.ConsumeIntegral<std::uint8_t>(), bytes.ConsumeBool()});
    session.commands.push_back({.time_us = time_us, .keystroke_count = 1});
  }
  return session;
}

void RequireRoundTrip(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider bytes(data, size);
  const Script session = SessionOf(bytes);
  // A host logs its session as it goes, with whatever command line the game was given.
  zoomling::SessionLog log(session.start_time_of_day_us, session.machine, session.arguments);
  std::size_t next = 0;
  std::size_t next_machine = 0;
  for (const zoomling::ScriptCommand& command : session.commands) {
    if (command.action == ScriptAction::kQuit) log.AddQuit(command.time_us);
    if (command.action == ScriptAction::kMachine) log.AddMachine(command.time_us, session.machines[next_machine++]);
    for (std::uint32_t count = 0; count < command.keystroke_count; ++count) {
      log.AddKeystroke(command.time_us, session.keystrokes[next++]);
    }
  }
  // A command line no link holds: the recording gives no link, and its log unpacks to a LinkError
  // (which the host shows), never to a link that no game plays.
  if (session.arguments && !FitsACommandLine(*session.arguments)) {
    Require(!Decoded([&] { return zoomling::UnpackRecording(log.Packed()); }).recording);
    try {
      zoomling::LinkOfRecording(session);
    } catch (const zoomling::LinkError&) {
      return;
    }
    std::abort();
  }
  const std::string link = zoomling::LinkOfRecording(session);
  Require(Flatten(zoomling::RecordingOfLink(link)) == Flatten(session));
  // The same packed bytes as the recording's, so the same link.
  Require(zoomling::LinkOfPacked(log.Packed()) == link);
  // As it is pasted: after a page's address, or with the line break of a terminal or a mail.
  Require(Flatten(zoomling::RecordingOfLink("https://example.org/zoomling/" + link + " \r\n")) == Flatten(session));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const Outcome as_link = Decoded([&] { return zoomling::RecordingOfLink(text); });
  if (as_link.recording) RequireSound(*as_link.recording);

  // The bytes as a link holds them once inflated, read directly and through a link of them.
  const Outcome as_packed = Decoded([&] { return zoomling::UnpackRecording(text); });
  const Outcome through_link = Decoded([&] { return zoomling::RecordingOfLink(zoomling::LinkOfPacked(text)); });
  Require(as_packed.error == through_link.error);
  if (as_packed.recording) {
    Require(Flatten(*as_packed.recording) == Flatten(*through_link.recording));
    RequireSound(*as_packed.recording);
  }

  RequireRoundTrip(data, size);
  return 0;
}
