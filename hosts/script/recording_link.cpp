#include "hosts/script/recording_link.h"

#include <string>
#include <vector>

#include "base/terminal_text.h"
#include "hosts/script/zlib_stream.h"
#include "shell/platform/time_units.h"

namespace zoomling {
namespace {

// What a version-1 recording says it holds, one bit each.
constexpr std::uint8_t kHasClock = 1;
constexpr std::uint8_t kHasMachine = 2;
constexpr std::uint8_t kHasArguments = 4;
constexpr std::uint8_t kKnownParts = kHasClock | kHasMachine | kHasArguments;

// An event's kind: quit, or a keystroke (1 + its code, plus 256 when extended).
constexpr std::uint64_t kQuitKind = 0;
constexpr std::uint64_t kExtendedKinds = 256;
constexpr std::uint64_t kLastKind = 2 * kExtendedKinds;

// A day of play packs into a few MiB; a link that inflates to more is not a recording.
constexpr std::size_t kLargestPacked_bytes = 64u << 20;
// As a script may say: a virtual century, far beyond any run.
constexpr std::uint64_t kLatestTime_us = 100ull * 365 * kMicrosecondsPerDay;
// A DOS command line has 127 bytes at most.
constexpr std::uint64_t kLongestCommandLine_bytes = 127;

constexpr std::string_view kBase64UrlDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr int kBitsPerDigit = 6;

void PutNumber(std::string& bytes, std::uint64_t number) {
  while (number >= 0x80) {
    bytes += static_cast<char>((number & 0x7f) | 0x80);
    number >>= 7;
  }
  bytes += static_cast<char>(number);
}

void PutText(std::string& bytes, std::string_view text) {
  PutNumber(bytes, text.size());
  bytes += text;
}

// Reads the packed form front to back; every fault is the link's.
class PackedReader {
 public:
  explicit PackedReader(std::string_view bytes) : bytes_(bytes) {}

  std::uint64_t Number() {
    std::uint64_t number = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (bytes_.empty()) Cut();
      const auto byte = static_cast<std::uint8_t>(bytes_.front());
      bytes_.remove_prefix(1);
      number |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
      if ((byte & 0x80) == 0) return number;
    }
    throw LinkError("the link is damaged: a number in it has no end");
  }

  std::string_view Bytes(std::uint64_t count) {
    if (count > bytes_.size()) Cut();
    const std::string_view taken = bytes_.substr(0, count);
    bytes_.remove_prefix(count);
    return taken;
  }

  std::string_view Text() { return Bytes(Number()); }
  bool at_end() const { return bytes_.empty(); }

 private:
  [[noreturn]] static void Cut() { throw LinkError("the link is cut short: its recording ends mid-way"); }
  std::string_view bytes_;
};

std::string Inflated(std::string_view bytes) {
  std::string inflated;
  switch (ZlibInflate(bytes, kLargestPacked_bytes, inflated)) {
    case Inflation::kWhole:
      return inflated;
    case Inflation::kCut:
      throw LinkError("the link is cut short: its data stops mid-way");
    case Inflation::kTooLarge:
      throw LinkError("the link holds more than a day of play can");
    case Inflation::kDamaged:
      break;
  }
  throw LinkError("the link is damaged: its data does not unpack");
}

std::string Base64Url(std::string_view bytes) {
  std::string text;
  std::uint32_t bits = 0;
  int bit_count = 0;
  for (const char byte : bytes) {
    bits = (bits << 8) | static_cast<std::uint8_t>(byte);
    bit_count += 8;
    while (bit_count >= kBitsPerDigit) {
      bit_count -= kBitsPerDigit;
      text += kBase64UrlDigits[(bits >> bit_count) & 0x3f];
    }
  }
  if (bit_count > 0) text += kBase64UrlDigits[(bits << (kBitsPerDigit - bit_count)) & 0x3f];
  return text;
}

std::string FromBase64Url(std::string_view text) {
  std::string bytes;
  std::uint32_t bits = 0;
  int bit_count = 0;
  for (const char digit : text) {
    const std::size_t value = kBase64UrlDigits.find(digit);
    if (value == std::string_view::npos) {
      throw LinkError("the link is damaged: " + ForTerminal(std::string(1, digit)) +
                      " is not a letter, digit, '-' or '_'");
    }
    bits = (bits << kBitsPerDigit) | static_cast<std::uint32_t>(value);
    bit_count += kBitsPerDigit;
    if (bit_count >= 8) {
      bit_count -= 8;
      bytes += static_cast<char>((bits >> bit_count) & 0xff);
    }
  }
  return bytes;
}

std::string_view PayloadOf(std::string_view link) {
  const std::size_t marker = link.rfind(kLinkMarker);
  if (marker != std::string_view::npos) return link.substr(marker + kLinkMarker.size());
  if (link.substr(0, 2) == "r=") return link.substr(2);
  throw LinkError("this is not a replay link: it has no \"#r=\"");
}

}  // namespace

SessionLog::SessionLog(std::optional<std::uint64_t> start_time_of_day_us, std::optional<Machine> machine,
                       std::optional<std::vector<std::string>> arguments)
    : head_(kRecordingTag) {
  PutNumber(head_, kRecordingVersion);
  const std::uint8_t parts =
      (start_time_of_day_us ? kHasClock : 0) | (machine ? kHasMachine : 0) | (arguments ? kHasArguments : 0);
  head_ += static_cast<char>(parts);
  if (start_time_of_day_us) PutNumber(head_, *start_time_of_day_us);
  if (machine) PutText(head_, MachineName(*machine));
  if (arguments) {
    PutNumber(head_, arguments->size());
    for (const std::string& argument : *arguments) PutText(head_, argument);
  }
}

void SessionLog::AddKeystroke(std::uint64_t time_us, Keystroke keystroke) {
  Add(time_us, 1 + keystroke.code + (keystroke.extended ? kExtendedKinds : 0));
}

void SessionLog::AddQuit(std::uint64_t time_us) { Add(time_us, kQuitKind); }

void SessionLog::Add(std::uint64_t time_us, std::uint64_t kind) {
  if (full_ || deltas_.size() + kinds_.size() >= kMostKept_bytes) {
    full_ = true;
    return;
  }
  // The delta times first and the kinds after them: each stream alone deflates better.
  PutNumber(deltas_, time_us - previous_us_);
  PutNumber(kinds_, kind);
  previous_us_ = time_us;
  ++event_count_;
}

std::string SessionLog::Packed() const {
  std::string packed = head_;
  PutNumber(packed, event_count_);
  return packed + deltas_ + kinds_;
}

std::string PackRecording(const Script& recording) {
  RequireRecordingCommands(recording);
  SessionLog log(recording.start_time_of_day_us, recording.machine, recording.arguments);
  std::size_t next_keystroke = 0;
  for (const ScriptCommand& command : recording.commands) {
    if (command.action == ScriptAction::kQuit) log.AddQuit(command.time_us);
    for (std::uint32_t count = 0; count < command.keystroke_count; ++count) {
      log.AddKeystroke(command.time_us, recording.keystrokes[next_keystroke++]);
    }
  }
  if (log.full()) throw LinkError("the recording holds more than a day of play can");
  return log.Packed();
}

Script UnpackRecording(std::string_view packed) {
  PackedReader reader(packed);
  if (packed.substr(0, kRecordingTag.size()) != kRecordingTag) {
    throw LinkError("this is not a Zoomling replay link: its data has another tag");
  }
  reader.Bytes(kRecordingTag.size());
  const std::uint64_t version = reader.Number();
  if (version == 0 || version > kRecordingVersion) {
    throw LinkError("the link was made in version " + std::to_string(version) +
                    " of the replay format, and this game reads versions 1 to " + std::to_string(kRecordingVersion) +
                    "; a newer game plays it");
  }
  Script recording;
  const auto parts = static_cast<std::uint8_t>(reader.Bytes(1)[0]);
  if ((parts & ~kKnownParts) != 0) throw LinkError("the link holds something a recording does not");
  if ((parts & kHasClock) != 0) {
    recording.start_time_of_day_us = reader.Number();
    if (*recording.start_time_of_day_us >= static_cast<std::uint64_t>(kMicrosecondsPerDay)) {
      throw LinkError("the link's start clock is not a time of day");
    }
  }
  if ((parts & kHasMachine) != 0) {
    const std::string_view name = reader.Text();
    recording.machine = ParseMachineName(name);
    if (!recording.machine) {
      throw LinkError("the link's machine \"" + ForTerminal(name) + "\" is none of " + std::string(kMachineNames));
    }
  }
  if ((parts & kHasArguments) != 0) {
    const std::uint64_t count = reader.Number();
    if (count > kLongestCommandLine_bytes) throw LinkError("the link's command line is longer than DOS allows");
    std::uint64_t length = 0;
    auto& arguments = recording.arguments.emplace();
    for (std::uint64_t index = 0; index < count; ++index) {
      const std::string_view argument = reader.Text();
      length += argument.size() + 1;
      if (argument.empty() || argument.find_first_of(std::string_view(" \t\0", 3)) != std::string_view::npos) {
        throw LinkError("the link's command line holds a word that no command line can");
      }
      if (length > kLongestCommandLine_bytes) throw LinkError("the link's command line is longer than DOS allows");
      arguments.emplace_back(argument);
    }
  }
  const std::uint64_t event_count = reader.Number();
  // Each event takes a byte at least of each stream.
  if (event_count > packed.size()) throw LinkError("the link is cut short: its recording ends mid-way");
  std::vector<std::uint64_t> times_us(event_count);
  std::uint64_t time_us = 0;
  for (std::uint64_t& event_us : times_us) {
    const std::uint64_t delta_us = reader.Number();
    if (delta_us > kLatestTime_us - time_us) throw LinkError("the link's keystrokes go on past a virtual century");
    time_us += delta_us;
    event_us = time_us;
  }
  for (const std::uint64_t event_us : times_us) {
    const std::uint64_t kind = reader.Number();
    if (kind > kLastKind) {
      throw LinkError("the link holds an event a recording does not hold (kind " + std::to_string(kind) + ")");
    }
    if (kind == kQuitKind) {
      recording.commands.push_back({.time_us = event_us, .action = ScriptAction::kQuit});
      continue;
    }
    const std::uint64_t code = kind - 1;
    recording.keystrokes.push_back({static_cast<std::uint8_t>(code % kExtendedKinds), code >= kExtendedKinds});
    // Keystrokes of one moment are one command, as a recording writes them.
    if (!recording.commands.empty() && recording.commands.back().time_us == event_us &&
        recording.commands.back().action == ScriptAction::kKeys) {
      ++recording.commands.back().keystroke_count;
    } else {
      recording.commands.push_back({.time_us = event_us, .keystroke_count = 1});
    }
  }
  if (!reader.at_end()) throw LinkError("the link is damaged: bytes follow its recording");
  return recording;
}

std::string LinkOfPacked(std::string_view packed) { return std::string(kLinkMarker) + Base64Url(ZlibDeflated(packed)); }

std::string LinkOfRecording(const Script& recording) { return LinkOfPacked(PackRecording(recording)); }

Script RecordingOfLink(std::string_view link) {
  std::string_view payload = PayloadOf(link);
  // A link pasted from a terminal or a mail may end with a line break or blanks.
  while (!payload.empty() && (payload.back() == '\n' || payload.back() == '\r' || payload.back() == ' ')) {
    payload.remove_suffix(1);
  }
  if (payload.empty()) throw LinkError("the link is cut short: nothing follows \"#r=\"");
  return UnpackRecording(Inflated(FromBase64Url(payload)));
}

bool LooksLikeLink(std::string_view text) {
  return text.find(kLinkMarker) != std::string_view::npos || text.substr(0, 2) == "r=";
}

}  // namespace zoomling
