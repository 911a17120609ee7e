// The size of a match's replay link, in this version of the format and in version 1 (packed here
// as that version did: every delta time, then every kind, as base-128 numbers, deflated whole),
// for the matches recorded in tests/recording_links (bench/record_match.sh) or the recordings
// named. Target: at most 2 000 characters for a five-minute match of normal play.
//
// Usage: build/bench/link_size_bench [--links] [RECORDING...]
//   --links: print each recording's version-1 and current link as well (the corpus's files).
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/script/recording_link.h"
#include "hosts/script/script.h"
#include "tests/support/game_run.h"

namespace {

using zoomling::Script;
using zoomling::ScriptAction;

void PutNumber(std::string& bytes, std::uint64_t number) {
  while (number >= 0x80) {
    bytes += static_cast<char>((number & 0x7f) | 0x80);
    number >>= 7;
  }
  bytes += static_cast<char>(number);
}

// Version 1's link of a recording of keystrokes and quits.
std::string LinkOfVersion1(const Script& recording) {
  std::string packed(zoomling::kRecordingTag);
  PutNumber(packed, 1);
  packed += static_cast<char>((recording.start_time_of_day_us ? 1 : 0) | (recording.machine ? 2 : 0) |
                              (recording.arguments ? 4 : 0));
  if (recording.start_time_of_day_us) PutNumber(packed, *recording.start_time_of_day_us);
  if (recording.machine) {
    const std::string_view name = zoomling::MachineName(*recording.machine);
    PutNumber(packed, name.size());
    packed += name;
  }
  if (recording.arguments) {
    PutNumber(packed, recording.arguments->size());
    for (const std::string& argument : *recording.arguments) {
      PutNumber(packed, argument.size());
      packed += argument;
    }
  }
  std::string deltas;
  std::string kinds;
  std::uint64_t count = 0;
  std::uint64_t previous_us = 0;
  std::size_t next_keystroke = 0;
  const auto add = [&](std::uint64_t time_us, std::uint64_t kind) {
    PutNumber(deltas, time_us - previous_us);
    PutNumber(kinds, kind);
    previous_us = time_us;
    ++count;
  };
  for (const zoomling::ScriptCommand& command : recording.commands) {
    if (command.action == ScriptAction::kQuit) add(command.time_us, 0);
    for (std::uint32_t index = 0; index < command.keystroke_count; ++index, ++next_keystroke) {
      const zoomling::Keystroke keystroke = recording.keystrokes[next_keystroke];
      add(command.time_us, 1u + keystroke.code + (keystroke.extended ? 256u : 0u));
    }
  }
  PutNumber(packed, count);
  packed += deltas + kinds;
  uLongf size = compressBound(static_cast<uLong>(packed.size()));
  std::string deflated(size, '\0');
  compress2(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
            static_cast<uLong>(packed.size()), Z_BEST_COMPRESSION);
  deflated.resize(size);
  // The link's base64url text: a digit for every 6 bits, after "#r=".
  static constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string link(zoomling::kLinkMarker);
  std::uint32_t bits = 0;
  int bit_count = 0;
  for (const char byte : deflated) {
    bits = (bits << 8) | static_cast<std::uint8_t>(byte);
    for (bit_count += 8; bit_count >= 6; bit_count -= 6) link += kDigits[(bits >> (bit_count - 6)) & 0x3f];
  }
  if (bit_count > 0) link += kDigits[(bits << (6 - bit_count)) & 0x3f];
  return link;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  bool print_links = false;
  std::vector<fs::path> recordings;
  for (int index = 1; index < argc; ++index) {
    if (std::string(argv[index]) == "--links") {
      print_links = true;
    } else {
      recordings.emplace_back(argv[index]);
    }
  }
  const fs::path corpus = zoomling::testing::SourceDir() / "tests" / "recording_links";
  if (recordings.empty()) {
    for (const auto& entry : fs::directory_iterator(corpus)) {
      const std::string name = entry.path().filename().string();
      if (name.find("_match_") != std::string::npos && entry.path().extension() == ".script") {
        recordings.push_back(entry.path());
      }
    }
    std::sort(recordings.begin(), recordings.end());
  }
  std::printf("%-28s %9s %8s %10s %10s %7s\n", "recording", "keys", "minutes", "v1 chars", "v2 chars", "v2/v1");
  for (const fs::path& path : recordings) {
    const Script recording = zoomling::ReadScriptFile(path.string());
    const std::string version_1 = LinkOfVersion1(recording);
    const std::string link = zoomling::LinkOfRecording(recording);
    const double minutes =
        recording.commands.empty() ? 0 : static_cast<double>(recording.commands.back().time_us) / 60e6;
    std::printf("%-28s %9zu %8.2f %10zu %10zu %7.3f\n", path.filename().c_str(), recording.keystrokes.size(), minutes,
                version_1.size() - zoomling::kLinkMarker.size(), link.size() - zoomling::kLinkMarker.size(),
                static_cast<double>(link.size()) / static_cast<double>(version_1.size()));
    if (print_links) std::printf("  v1 %s\n  v2 %s\n", version_1.c_str(), link.c_str());
  }
  return 0;
}
