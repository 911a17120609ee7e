#pragma once
// What a game pad says to the emulated PC: every button and direction is a keystroke the game
// already knows, and a held direction repeats as a held key does. Each host that reads pads
// turns its own pad events into a PadState and hands it here, so a pad plays alike in every host.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "shell/platform/pc.h"
#include "shell/platform/time_units.h"

namespace zoomling {

// The buttons by their place on the pad (south is the bottom face button), as both SDL's game
// controllers and the browsers' standard gamepad lay them out.
enum class PadButton : std::uint8_t {
  kSouth,
  kEast,
  kWest,
  kNorth,
  kBack,
  kStart,
  kLeftShoulder,
  kRightShoulder,
  kLeftTrigger,
  kRightTrigger,
  kDpadUp,
  kDpadDown,
  kDpadLeft,
  kDpadRight,
  kGuide,  // the host's menu, never a key of the game's
};
inline constexpr std::size_t kPadButtons = 15;

class PadBindings;

// The eight thrusters' directions, clockwise from up.
enum class PadDirection : std::uint8_t { kNone, kUp, kUpRight, kRight, kDownRight, kDown, kDownLeft, kLeft, kUpLeft };

struct PadState {
  std::array<double, kPadButtons> buttons{};  // how far each is pressed, 0 to 1 (analogue triggers between)
  double stick_x = 0;                         // the left stick, -1 to 1, right positive
  double stick_y = 0;                         // -1 to 1, down positive
};

// A button counts as pressed from half way down; a stick points nowhere nearer the middle than this.
inline constexpr double kButtonPressedAt = 0.5;
inline constexpr double kStickDeadZone = 0.4;

bool IsPressed(const PadState& state, PadButton button);
// The host's menu is asked for by the Guide button, or by Back and Start together, newly pressed.
bool AsksForMenu(const PadState& before, const PadState& now);

// A held key's repeat. A host cannot read the desktop's own setting (SDL and the browsers show
// none), so this is the usual desktop default: the first repeat half a second after the press,
// then thirty a second.
inline constexpr std::int64_t kRepeatDelay_us = 500 * kMicrosecondsPerMillisecond;
inline constexpr std::int64_t kRepeatPeriod_us = kMicrosecondsPerSecond / 30;

// The thruster of a direction. On the text screen (the help pager and the prompts) the upper and
// lower halves turn pages instead: PgUp and PgDn.
std::optional<Keystroke> KeystrokeOfDirection(PadDirection direction, bool text_screen);

// The direction of a thruster's keystroke (Up, PgUp, ... Home); kNone for any other keystroke.
PadDirection DirectionOfThruster(Keystroke keystroke);

// The direction of a step of -1, 0 or 1 on each axis (y down).
PadDirection DirectionOfSteps(int x, int y);

// The d-pad's buttons win over the stick, whose eight sectors of 45 degrees start at its dead zone.
PadDirection DirectionOf(const PadState& state);

// A held input's repeat timing, on whatever monotonic clock the host keeps.
class KeyRepeat {
 public:
  void Press(std::int64_t now_us);
  void Release();
  void Recall(std::optional<std::int64_t> next_us) { next_us_ = next_us; }
  // Whether a repeat is due by now; one at most a call, so a late host does not burst.
  bool Due(std::int64_t now_us);
  std::optional<std::int64_t> next_us() const { return next_us_; }

 private:
  std::optional<std::int64_t> next_us_;
};

// A held direction: its keystroke when taken up, then its repeats until let go.
class DirectionHold {
 public:
  // The keystroke of a newly taken direction; kNone lets go.
  std::optional<Keystroke> Point(PadDirection direction, bool text_screen, std::int64_t now_us);
  std::optional<Keystroke> Repeat(bool text_screen, std::int64_t now_us);
  std::optional<std::int64_t> next_repeat_us() const { return repeat_.next_us(); }
  PadDirection direction() const { return direction_; }
  void Recall(PadDirection direction, std::optional<std::int64_t> next_repeat_us) {
    direction_ = direction;
    repeat_.Recall(next_repeat_us);
  }

 private:
  PadDirection direction_ = PadDirection::kNone;
  KeyRepeat repeat_;
};

// What a pad remembers from one read to the next: the buttons it last saw pressed, its held
// direction and when that repeats. A host whose sessions are saved and restored (the libretro
// core's save states) keeps it with them, so that a held direction repeats as it did.
struct PadMemory {
  std::uint16_t pressed_buttons = 0;  // a bit for each PadButton
  PadDirection direction = PadDirection::kNone;
  std::optional<std::int64_t> next_repeat_us;
  friend bool operator==(const PadMemory&, const PadMemory&) = default;
};

// One pad: the keystrokes of its changes and of its held direction's repeats.
class Pad {
 public:
  // The keystrokes of a new state: each button newly pressed, by the bindings (nothing: the
  // defaults), then a newly held direction.
  std::vector<Keystroke> Change(const PadState& state, bool text_screen, std::int64_t now_us,
                                const PadBindings* bindings = nullptr);
  std::optional<Keystroke> Repeat(bool text_screen, std::int64_t now_us) { return hold_.Repeat(text_screen, now_us); }
  std::optional<std::int64_t> next_repeat_us() const { return hold_.next_repeat_us(); }
  const PadState& state() const { return state_; }
  PadMemory memory() const;
  void Recall(const PadMemory& memory);

 private:
  PadState state_;
  DirectionHold hold_;
};

}  // namespace zoomling
