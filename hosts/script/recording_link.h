#pragma once
// A recording as a link: the start clock, the machine, the game's command line and its events
// (keystrokes, machine changes and the quit, each a delta time and a kind), packed, deflated and
// written in base64url after "#r=" in an address's fragment, so that nothing of it reaches a
// server. Every version of the game reads the links of every earlier one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/script/script.h"

namespace zoomling {

// What the link holds before it is deflated: a tag, then the version that wrote it.
inline constexpr std::string_view kRecordingTag = "ZMR";
inline constexpr std::uint32_t kRecordingVersion = 2;
inline constexpr std::string_view kLinkMarker = "#r=";

// Why a link cannot be played; what() is ready for a terminal.
class LinkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A session as it is played, kept packed: a few bytes a keystroke, so that a day of play (some
// 3 million keystrokes) takes some 12 MiB. Past kMostKept_bytes it keeps no more (full() says so).
class SessionLog {
 public:
  static constexpr std::size_t kMostKept_bytes = 48u << 20;

  SessionLog() = default;
  SessionLog(std::optional<std::uint64_t> start_time_of_day_us, std::optional<Machine> machine,
             std::optional<std::vector<std::string>> arguments);

  // At times that never go back.
  void AddKeystroke(std::uint64_t time_us, Keystroke keystroke);
  void AddMachine(std::uint64_t time_us, Machine machine);
  void AddQuit(std::uint64_t time_us);
  bool full() const { return full_; }
  std::uint64_t event_count() const { return event_count_; }
  // The packed recording of the session so far.
  std::string Packed() const;

 private:
  void Add(std::uint64_t time_us, std::uint64_t kind);

  std::string head_;
  // The streams of the events, each deflated apart (see the source).
  std::string moments_;
  std::string kinds_;
  std::string delta_low_bytes_;
  std::string delta_middle_bytes_;
  std::string delta_rests_;
  std::uint64_t event_count_ = 0;
  std::uint64_t previous_us_ = 0;
  std::optional<std::uint64_t> previous_kind_;
  bool full_ = false;
};

// The packed form, before deflating: the session a window or page keeps in memory is this.
// The script must hold only a recording's commands (see RequireRecordingCommands); a command line
// that no link holds (an empty word, a blank in one, more than DOS allows) throws LinkError.
std::string PackRecording(const Script& recording);
Script UnpackRecording(std::string_view packed);

// "#r=" and the deflated, base64url-written packed recording; a page's address goes before it.
std::string LinkOfPacked(std::string_view packed);
std::string LinkOfRecording(const Script& recording);

// Reads a link (a whole address, or its fragment from "#r=", or the text after "r="); throws
// LinkError when it is cut, damaged, not a recording's, of an unknown version, or holds
// something a recording does not.
Script RecordingOfLink(std::string_view link);

// True when text is meant as a link rather than a file name.
bool LooksLikeLink(std::string_view text);

}  // namespace zoomling
