/*
 * Turns a session's recording into the bytes of a save state and back. The encoder writes the
 * start, the frame count, the keystrokes and the pads in one pass through Writer, and the decoder
 * reads them in the same order through Reader. No field carries a tag, so the order of calls is
 * the format: a change on one side needs the same change on the other and a new layout version.
 * The decoder checks what it reads and gives up at the first value out of range.
 */
#include "hosts/libretro/session_recording.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

namespace zoomling {
namespace {

// A state begins with this, then its version; a state of another layout is refused.
constexpr std::string_view kMagic = "ZOOMLING-SESSION";
constexpr std::uint64_t kLayoutVersion = 1;
// Only the decoder checks these limits, so a session must be started with arguments that keep
// within them, or its state will be refused on loading.
constexpr std::size_t kArgumentsAtMost = 16;
constexpr std::size_t kArgumentBytesAtMost = 255;  // as DOS's command line
// These are exclusive bounds, tested before a number is cast to its enum, so they must grow when
// the enum does.
constexpr std::uint64_t kMachines = 4;
constexpr std::uint64_t kAdapters = 8;
constexpr std::uint64_t kPadsAtMost = 16;
constexpr std::uint64_t kPadDirections = 9;
constexpr int kVarintPayloadBits = 7;
constexpr std::uint8_t kVarintMore = 0x80;
constexpr std::uint8_t kVarintPayload = 0x7F;
// Nine bytes carry 63 bits, so a 64-bit number needs a tenth for its top bit.
constexpr int kVarintBytesAtMost = 10;

// Little-endian base-128 numbers, so that a state reads alike on every computer and a keystroke
// takes three or four bytes.
class Writer {
 public:
  explicit Writer(std::span<std::uint8_t> out) : out_(out) {}
  void Bytes(std::string_view bytes) {
    if (!Room(bytes.size())) return;
    std::memcpy(out_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  // Writes the low seven bits first, with the high bit set while more follow: 300 becomes 0xAC,
  // 0x02. Testing at the end of the loop gives 0 its one byte.
  void Number(std::uint64_t value) {
    do {
      if (!Room(1)) return;
      const auto low = static_cast<std::uint8_t>(value & kVarintPayload);
      value >>= kVarintPayloadBits;
      out_[used_++] = value != 0 ? static_cast<std::uint8_t>(low | kVarintMore) : low;
    } while (value != 0);
  }
  bool Finish() {
    if (!fits_) return false;
    // Zeros over the unused tail make equal recordings give equal states, with nothing left from
    // the buffer's earlier content.
    std::fill(out_.begin() + static_cast<std::ptrdiff_t>(used_), out_.end(), 0);
    return true;
  }

 private:
  // A failure sticks: once something did not fit, later and smaller writes are refused too. The
  // encoder can therefore write without checks and ask Finish once.
  bool Room(std::size_t count) {
    if (fits_ && out_.size() - used_ >= count) return true;
    fits_ = false;
    return false;
  }
  std::span<std::uint8_t> out_;
  std::size_t used_ = 0;
  bool fits_ = true;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}
  std::optional<std::string> Bytes(std::size_t count) {
    if (in_.size() - used_ < count) return std::nullopt;
    std::string bytes(reinterpret_cast<const char*>(in_.data() + used_), count);
    used_ += count;
    return bytes;
  }
  // Gives nothing when the input ends inside a number or the tenth byte still announces another.
  std::optional<std::uint64_t> Number() {
    std::uint64_t value = 0;
    for (int index = 0; index < kVarintBytesAtMost && used_ < in_.size(); ++index) {
      const std::uint8_t byte = in_[used_++];
      value |= std::uint64_t{static_cast<std::uint8_t>(byte & kVarintPayload)} << (kVarintPayloadBits * index);
      if ((byte & kVarintMore) == 0) return value;
    }
    return std::nullopt;
  }

 private:
  std::span<const std::uint8_t> in_;
  std::size_t used_ = 0;
};

// A keystroke's code and whether it is an extended key, in one number.
std::uint64_t KeystrokeNumber(Keystroke keystroke) {
  return std::uint64_t{keystroke.code} << 1 | (keystroke.extended ? 1 : 0);
}
// An 8-bit code and one flag bit give 256 * 2 numbers; code 0x48 as an extended key is 0x91.
constexpr std::uint64_t kKeystrokeNumbers = 512;

}  // namespace

bool EncodeSessionState(const SessionRecording& recording, std::span<std::uint8_t> state) {
  Writer out(state);
  out.Bytes(kMagic);
  out.Number(kLayoutVersion);
  out.Number(static_cast<std::uint64_t>(recording.start.machine));
  out.Number(static_cast<std::uint64_t>(recording.start.adapter));
  out.Number(recording.start.start_time_of_day_us);
  out.Number(recording.start.arguments.size());
  for (const std::string& argument : recording.start.arguments) {
    out.Number(argument.size());
    out.Bytes(argument);
  }
  out.Number(recording.frames);
  out.Number(recording.keystrokes.size());
  std::uint64_t previous_us = 0;
  for (const RecordedKeystroke& recorded : recording.keystrokes) {
    // Times are stored as steps to keep them short, so they must never fall: 1000000 and 1150000
    // are written as 1000000 and 150000.
    out.Number(recorded.time_us - previous_us);
    out.Number(KeystrokeNumber(recorded.keystroke));
    previous_us = recorded.time_us;
  }
  out.Number(recording.pads.size());
  for (const PadMemory& pad : recording.pads) {
    out.Number(pad.pressed_buttons);
    out.Number(static_cast<std::uint64_t>(pad.direction));
    // Virtual time is never negative: a repeat's time is stored one up, 0 standing for none.
    out.Number(pad.next_repeat_us ? static_cast<std::uint64_t>(*pad.next_repeat_us) + 1 : 0);
  }
  return out.Finish();
}

std::optional<SessionRecording> DecodeSessionState(std::span<const std::uint8_t> state) {
  Reader in(state);
  // An empty optional compares unequal to a value, so a state too short for the header is refused
  // here as well.
  if (in.Bytes(kMagic.size()) != kMagic || in.Number() != kLayoutVersion) return std::nullopt;
  SessionRecording recording;
  const std::optional<std::uint64_t> machine = in.Number();
  const std::optional<std::uint64_t> adapter = in.Number();
  const std::optional<std::uint64_t> clock_us = in.Number();
  const std::optional<std::uint64_t> arguments = in.Number();
  if (!machine || *machine >= kMachines || !adapter || *adapter >= kAdapters || !clock_us ||
      *clock_us >= static_cast<std::uint64_t>(kMicrosecondsPerDay) || !arguments || *arguments > kArgumentsAtMost) {
    return std::nullopt;
  }
  recording.start.machine = static_cast<Machine>(*machine);
  recording.start.adapter = static_cast<Adapter>(*adapter);
  recording.start.start_time_of_day_us = *clock_us;
  for (std::uint64_t index = 0; index < *arguments; ++index) {
    const std::optional<std::uint64_t> size = in.Number();
    if (!size || *size > kArgumentBytesAtMost) return std::nullopt;
    std::optional<std::string> argument = in.Bytes(*size);
    if (!argument) return std::nullopt;
    recording.start.arguments.push_back(std::move(*argument));
  }
  const std::optional<std::uint64_t> frames = in.Number();
  const std::optional<std::uint64_t> keystrokes = in.Number();
  // Every keystroke takes two bytes at the least: a count beyond that is damage.
  if (!frames || !keystrokes || *keystrokes > state.size() / 2) return std::nullopt;
  recording.frames = *frames;
  // The count was bounded by the state's size above, so a damaged one cannot ask for memory out of
  // all proportion.
  recording.keystrokes.reserve(*keystrokes);
  std::uint64_t time_us = 0;
  for (std::uint64_t index = 0; index < *keystrokes; ++index) {
    const std::optional<std::uint64_t> step_us = in.Number();
    const std::optional<std::uint64_t> number = in.Number();
    if (!step_us || !number || *number >= kKeystrokeNumbers ||
        *step_us > std::numeric_limits<std::uint64_t>::max() - time_us)
      return std::nullopt;
    time_us += *step_us;
    recording.keystrokes.push_back(
        {time_us, Keystroke{.code = static_cast<std::uint8_t>(*number >> 1), .extended = (*number & 1) != 0}});
  }
  const std::optional<std::uint64_t> pads = in.Number();
  if (!pads || *pads > kPadsAtMost) return std::nullopt;
  for (std::uint64_t index = 0; index < *pads; ++index) {
    const std::optional<std::uint64_t> pressed = in.Number();
    const std::optional<std::uint64_t> direction = in.Number();
    const std::optional<std::uint64_t> repeat = in.Number();
    // The shift binds before the comparison, so a bit beyond the last button is refused. The
    // repeat's limit lets it fit a signed 64-bit time.
    if (!pressed || *pressed >= std::uint64_t{1} << kPadButtons || !direction || *direction >= kPadDirections ||
        !repeat || *repeat > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    PadMemory pad{.pressed_buttons = static_cast<std::uint16_t>(*pressed),
                  .direction = static_cast<PadDirection>(*direction)};
    // Undoes the encoder's step up by one: 1 means a repeat at time 0, and 0 leaves the pad
    // without one.
    if (*repeat != 0) pad.next_repeat_us = static_cast<std::int64_t>(*repeat - 1);
    recording.pads.push_back(pad);
  }
  return recording;
}

}  // namespace zoomling
