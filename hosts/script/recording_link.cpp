#include "hosts/script/recording_link.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/terminal_text.h"
#include "hosts/script/zlib_stream.h"
#include "shell/platform/time_units.h"

namespace zoomling {
namespace {

// What a recording says it holds, one bit each.
constexpr std::uint8_t kHasClock = 1;
constexpr std::uint8_t kHasMachine = 2;
constexpr std::uint8_t kHasArguments = 4;
constexpr std::uint8_t kKnownParts = kHasClock | kHasMachine | kHasArguments;

// An event's kind: quit, a keystroke (1 + its code, plus 256 when extended), or, from version 2,
// a machine chosen mid-run (kFirstMachineKind + its place in kMachinesByKind).
constexpr std::uint64_t kQuitKind = 0;
constexpr std::uint64_t kExtendedKinds = 256;
constexpr std::uint64_t kLastKeystrokeKind = 2 * kExtendedKinds;
constexpr std::uint64_t kFirstMachineKind = kLastKeystrokeKind + 1;
// In the order the format gave them kinds; a new machine goes at the end.
constexpr std::array kMachinesByKind = {Machine::k286, Machine::k386, Machine::k486, Machine::kPentium};

// Version 2 keeps each event's moment as one byte of these bits: most keystrokes are repeats of
// a held key, and a late host delivers several at one moment.
constexpr std::uint8_t kSameMoment = 1;  // no delta time: at the moment of the event before
constexpr std::uint8_t kSameKind = 2;    // no kind: the kind of the event before
constexpr std::uint8_t kKnownMomentBits = kSameMoment | kSameKind;
// A delta time is its low byte, its next byte and the rest, each in a stream of its own: the low
// bytes are a host's jitter, the others a player's pauses, and each stream deflates better alone.
constexpr int kBitsPerByte = 8;
constexpr std::uint64_t kByteMask = 0xff;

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
  explicit PackedReader(std::string_view bytes) : bytes_(bytes), size_(bytes.size()) {}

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
  std::size_t offset() const { return size_ - bytes_.size(); }

 private:
  [[noreturn]] static void Cut() { throw LinkError("the link is cut short: its recording ends mid-way"); }
  std::string_view bytes_;
  std::size_t size_;
};

// A DOS command line: words without blanks, kLongestCommandLine_bytes in all with the blank before
// each. Adds word to length; throws LinkError, saying whose command line it is, when it breaks that.
void AddCommandLineWord(std::string_view whose, std::string_view word, std::uint64_t& length) {
  length += word.size() + 1;
  if (word.empty() || word.find_first_of(std::string_view(" \t\0", 3)) != std::string_view::npos) {
    throw LinkError(std::string(whose) + " command line holds a word that no command line can");
  }
  if (length > kLongestCommandLine_bytes)
    throw LinkError(std::string(whose) + " command line is longer than DOS allows");
}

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

void SessionLog::AddMachine(std::uint64_t time_us, Machine machine) {
  const auto place = std::find(kMachinesByKind.begin(), kMachinesByKind.end(), machine);
  Add(time_us, kFirstMachineKind + static_cast<std::uint64_t>(place - kMachinesByKind.begin()));
}

void SessionLog::AddQuit(std::uint64_t time_us) { Add(time_us, kQuitKind); }

void SessionLog::Add(std::uint64_t time_us, std::uint64_t kind) {
  const std::size_t kept_bytes =
      moments_.size() + kinds_.size() + delta_low_bytes_.size() + delta_middle_bytes_.size() + delta_rests_.size();
  if (full_ || kept_bytes >= kMostKept_bytes) {
    full_ = true;
    return;
  }
  const std::uint64_t delta_us = time_us - previous_us_;
  std::uint8_t moment = 0;
  if (delta_us == 0) {
    moment |= kSameMoment;
  } else {
    delta_low_bytes_ += static_cast<char>(delta_us & kByteMask);
    delta_middle_bytes_ += static_cast<char>(delta_us >> kBitsPerByte & kByteMask);
    PutNumber(delta_rests_, delta_us >> 2 * kBitsPerByte);
  }
  if (previous_kind_ == kind) {
    moment |= kSameKind;
  } else {
    PutNumber(kinds_, kind);
  }
  moments_ += static_cast<char>(moment);
  previous_us_ = time_us;
  previous_kind_ = kind;
  ++event_count_;
}

std::string SessionLog::Packed() const {
  std::string packed = head_;
  PutNumber(packed, event_count_);
  return packed + moments_ + kinds_ + delta_low_bytes_ + delta_middle_bytes_ + delta_rests_;
}

std::string PackRecording(const Script& recording) {
  RequireRecordingCommands(recording);
  // A link of a command line that no link may hold would be refused by every game.
  if (recording.arguments) {
    std::uint64_t length = 0;
    for (const std::string& argument : *recording.arguments) AddCommandLineWord("the recording's", argument, length);
  }
  SessionLog log(recording.start_time_of_day_us, recording.machine, recording.arguments);
  std::size_t next_keystroke = 0;
  std::size_t next_machine = 0;
  std::uint64_t previous_us = 0;
  for (const ScriptCommand& command : recording.commands) {
    if (command.time_us < previous_us) throw LinkError("the recording's commands are out of time order");
    previous_us = command.time_us;
    if (command.action == ScriptAction::kQuit) log.AddQuit(command.time_us);
    if (command.action == ScriptAction::kMachine) log.AddMachine(command.time_us, recording.machines[next_machine++]);
    for (std::uint32_t count = 0; count < command.keystroke_count; ++count) {
      log.AddKeystroke(command.time_us, recording.keystrokes[next_keystroke++]);
    }
  }
  if (log.full()) throw LinkError("the recording holds more than a day of play can");
  return log.Packed();
}

namespace {

void ReadHead(PackedReader& reader, Script& recording) {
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
      AddCommandLineWord("the link's", argument, length);
      arguments.emplace_back(argument);
    }
  }
}

// Adds the event at its time, as a recording's script holds it.
void AddEvent(Script& recording, std::uint64_t time_us, std::uint64_t kind, std::uint64_t last_kind) {
  if (kind > last_kind) {
    throw LinkError("the link holds an event a recording does not hold (kind " + std::to_string(kind) + ")");
  }
  if (kind == kQuitKind) {
    recording.commands.push_back({.time_us = time_us, .action = ScriptAction::kQuit});
    return;
  }
  if (kind >= kFirstMachineKind) {
    recording.machines.push_back(kMachinesByKind[kind - kFirstMachineKind]);
    recording.commands.push_back({.time_us = time_us, .action = ScriptAction::kMachine});
    return;
  }
  const std::uint64_t code = kind - 1;
  recording.keystrokes.push_back({static_cast<std::uint8_t>(code % kExtendedKinds), code >= kExtendedKinds});
  // Keystrokes of one moment are one command, as a recording writes them.
  if (!recording.commands.empty() && recording.commands.back().time_us == time_us &&
      recording.commands.back().action == ScriptAction::kKeys) {
    ++recording.commands.back().keystroke_count;
  } else {
    recording.commands.push_back({.time_us = time_us, .keystroke_count = 1});
  }
}

std::uint64_t LaterBy(std::uint64_t time_us, std::uint64_t delta_us) {
  if (delta_us > kLatestTime_us - time_us) throw LinkError("the link's events go on past a virtual century");
  return time_us + delta_us;
}

// Version 1: every event's delta time, then every event's kind, as numbers.
void ReadEventsOfVersion1(PackedReader& reader, std::uint64_t event_count, Script& recording) {
  std::vector<std::uint64_t> times_us(event_count);
  std::uint64_t time_us = 0;
  for (std::uint64_t& event_us : times_us) event_us = time_us = LaterBy(time_us, reader.Number());
  for (const std::uint64_t event_us : times_us) AddEvent(recording, event_us, reader.Number(), kLastKeystrokeKind);
}

// Version 2: the moments' bits, the kinds that change, and the delta times that are not 0 in
// three streams (see kSameMoment). stream_ends, when given, learns where each stream ends.
void ReadEventsOfVersion2(PackedReader& reader, std::uint64_t event_count, Script& recording,
                          std::vector<std::size_t>* stream_ends) {
  const auto mark_end = [&] {
    if (stream_ends != nullptr) stream_ends->push_back(reader.offset());
  };
  const std::string_view moments = reader.Bytes(event_count);
  mark_end();
  std::vector<std::uint64_t> kinds;
  std::size_t delta_count = 0;
  for (std::size_t index = 0; index < moments.size(); ++index) {
    const auto moment = static_cast<std::uint8_t>(moments[index]);
    if ((moment & ~kKnownMomentBits) != 0 || (index == 0 && (moment & kSameKind) != 0)) {
      throw LinkError("the link is damaged: an event's moment is not one a recording has");
    }
    if ((moment & kSameKind) == 0) kinds.push_back(reader.Number());
    if ((moment & kSameMoment) == 0) ++delta_count;
  }
  mark_end();
  const std::string_view low_bytes = reader.Bytes(delta_count);
  mark_end();
  const std::string_view middle_bytes = reader.Bytes(delta_count);
  mark_end();
  std::uint64_t time_us = 0;
  std::size_t next_kind = 0;
  std::size_t next_delta = 0;
  for (const char moment : moments) {
    if ((moment & kSameMoment) == 0) {
      const std::uint64_t rest = reader.Number();
      if (rest > kLatestTime_us >> 2 * kBitsPerByte) throw LinkError("the link's events go on past a virtual century");
      const std::uint64_t delta_us = rest << 2 * kBitsPerByte |
                                     std::uint64_t{static_cast<std::uint8_t>(middle_bytes[next_delta])}
                                         << kBitsPerByte |
                                     static_cast<std::uint8_t>(low_bytes[next_delta]);
      ++next_delta;
      // A delta of 0 has its own bit: written out, it is not one this format makes.
      if (delta_us == 0) throw LinkError("the link is damaged: an event's moment is not one a recording has");
      time_us = LaterBy(time_us, delta_us);
    }
    const std::uint64_t kind = (moment & kSameKind) != 0 ? kinds[next_kind - 1] : kinds[next_kind++];
    AddEvent(recording, time_us, kind, kFirstMachineKind + kMachinesByKind.size() - 1);
  }
}

Script Unpacked(std::string_view packed, std::vector<std::size_t>* stream_ends) {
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
  ReadHead(reader, recording);
  const std::uint64_t event_count = reader.Number();
  // Each event takes a byte at least.
  if (event_count > packed.size()) throw LinkError("the link is cut short: its recording ends mid-way");
  if (version == 1) {
    ReadEventsOfVersion1(reader, event_count, recording);
  } else {
    ReadEventsOfVersion2(reader, event_count, recording, stream_ends);
  }
  if (!reader.at_end()) throw LinkError("the link is damaged: bytes follow its recording");
  return recording;
}

}  // namespace

Script UnpackRecording(std::string_view packed) { return Unpacked(packed, nullptr); }

std::string LinkOfPacked(std::string_view packed) {
  // Where the streams of a packed recording of this version end; a damaged one is deflated whole.
  std::vector<std::size_t> stream_ends;
  try {
    Unpacked(packed, &stream_ends);
  } catch (const LinkError&) {
    stream_ends.clear();
  }
  // A short recording's streams are too short to pay for a block's codes each.
  std::string deflated = ZlibDeflated(packed, stream_ends);
  if (!stream_ends.empty()) {
    std::string whole = ZlibDeflated(packed);
    if (whole.size() < deflated.size()) deflated = std::move(whole);
  }
  return std::string(kLinkMarker) + Base64Url(deflated);
}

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
