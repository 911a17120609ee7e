#pragma once
// The emulated PC: its video memory, text screen, keyboard buffer, speaker and clock.
// One machine is bound at a time; the platform services act on it, and it reports to its host.

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "shell/platform/adapter.h"
#include "shell/platform/graphics_state.h"
#include "shell/platform/host.h"
#include "shell/platform/machine.h"
#include "shell/platform/time_units.h"

namespace zoomling {

struct Rgb6 {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

inline constexpr int kPaletteEntries = 16;
inline constexpr int kColorRegisters = 64;

// What the display shows: a graphics frame buffer of colour numbers, or the text screen.
struct VideoMemory {
  bool graphics_mode = false;
  AdapterMode mode;
  std::vector<std::uint8_t> pixels;  // width * height colour numbers, row by row
  // 1 for each row drawn into since a host last took the marks (a host that shows only what
  // changed need not compare the rest); all 1 after a mode set.
  std::vector<std::uint8_t> changed_rows;
  std::array<std::uint8_t, kPaletteEntries> palette_map{};
  std::array<Rgb6, kColorRegisters> color_registers{};
};

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr std::uint64_t kTextScreenBytes = 2 * kTextColumns * kTextRows;  // a character and an attribute a cell

struct TextCell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;  // background << 4 | foreground, bit 7 blinks
};

struct TextScreen {
  std::array<TextCell, kTextColumns * kTextRows> cells{};
  int cursor_column = 1;  // 1..80
  int cursor_row = 1;     // 1..25
  std::uint8_t attribute = 0x07;
};

// One keystroke as the BIOS buffers it: a character, or an extended key's scan code.
struct Keystroke {
  std::uint8_t code = 0;
  bool extended = false;
};

inline constexpr std::size_t kKeyboardBufferSize = 15;

struct KeyboardBuffer {
  std::deque<Keystroke> keystrokes;  // at most kKeyboardBufferSize
  bool scan_code_pending = false;    // ReadKey returned the 0 of an extended key
  std::uint8_t pending_scan_code = 0;
};

struct PcSettings {
  Machine machine = kDefaultMachine;
  Adapter adapter = Adapter::kVga;
  std::uint64_t start_time_of_day_us = kDefaultStartTimeOfDay_us;  // since midnight
  std::vector<std::string> arguments;                              // argv[0] first
  // The host's folder that holds DOS's current directory; empty: the process's own.
  std::string current_directory;
};

// A file of the program's own (zom.bat, a rebuilt file_id.diz) that could not be read or written:
// the launcher reports each when the run ends, and one not written is a lost output.
struct FileTrouble {
  std::string path;
  std::string reason;
  bool output_lost = false;
};

class Pc {
 public:
  Pc(Host& host, PcSettings settings);
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  Host& host;
  PcSettings settings;
  std::uint64_t now_us = 0;  // moved by AdvanceBy and Spend alone
  VideoMemory video;
  GraphicsState graphics;
  TextScreen text;
  KeyboardBuffer keyboard;
  std::uint16_t speaker_hz = 0;  // 0 while silent
  std::uint32_t random_seed = 0;
  std::uint64_t screen_generation = 0;  // bumped by every change that shows on the display
  // A host with nothing to do before some virtual time says so here; steps short of it do not call
  // its AdvanceTo. Platform services step time thousands of times a virtual second.
  std::uint64_t host_idle_until_us = 0;
  std::vector<FileTrouble> file_troubles;

  // Moves virtual time forward and lets the host catch up with it.
  void AdvanceBy(std::uint64_t elapsed_us) {
    spent_ns_ += elapsed_us * kNanosecondsPerMicrosecond;
    Reach(now_us + elapsed_us);
  }
  // Charges the time work took on this machine. Fractions of a microsecond are carried over to
  // the next charge, so many small costs add up exactly.
  void Spend(Cost cost, std::uint64_t count = 1) { Spend_ns(CostOf_ns(cost, count)); }
  void Spend_ns(std::uint64_t cost_ns) {
    spent_ns_ += cost_ns;
    const std::uint64_t spent_us = spent_ns_ / kNanosecondsPerMicrosecond;
    if (spent_us > now_us) Reach(spent_us);
  }
  std::uint64_t CostOf_ns(Cost cost, std::uint64_t count = 1) const {
    return (*costs_)[static_cast<std::size_t>(cost)] * count;
  }
  // The run ended at this moment of the step under way: the clock goes back to it, so that what
  // the outputs hold ends there too. Nothing runs on the machine afterwards.
  void EndAt(std::uint64_t time_us) {
    if (time_us >= now_us) return;
    now_us = time_us;
    spent_ns_ = time_us * kNanosecondsPerMicrosecond;
  }
  // Offers a keystroke to the buffer; dropped when the buffer is full.
  void EnterKeystroke(Keystroke keystroke);
  // From now on the work costs what it costs on another machine (the player chose it mid-run).
  void SwitchMachine(Machine machine);

 private:
  void Reach(std::uint64_t time_us) {
    now_us = time_us;
    if (now_us >= host_idle_until_us) host.AdvanceTo(*this);
  }

  const CostTable_ns* costs_;
  // All the time the machine has taken, to the nanosecond: now_us is its whole microseconds. The
  // next charge depends on this sum alone, not on a division.
  std::uint64_t spent_ns_ = 0;
};

// Binds a machine for the lifetime of this object.
class PcBinding {
 public:
  explicit PcBinding(Pc& pc);
  ~PcBinding();
  PcBinding(const PcBinding&) = delete;
  PcBinding& operator=(const PcBinding&) = delete;

 private:
  friend Pc& ThePc();
  friend Pc* BoundPc();
  [[noreturn]] static void NoneBound();
  // Every platform call looks it up, so it is read inline.
  static inline Pc* bound_ = nullptr;
  Pc* previous_;
};

// The machine the platform services act on.
inline Pc& ThePc() {
  if (PcBinding::bound_ == nullptr) PcBinding::NoneBound();
  return *PcBinding::bound_;
}

// The bound machine, or nullptr outside a run.
inline Pc* BoundPc() { return PcBinding::bound_; }

// Charges the bound machine for work done (see Pc::Spend).
inline void Spend(Cost cost, std::uint64_t count = 1) { ThePc().Spend(cost, count); }

}  // namespace zoomling
