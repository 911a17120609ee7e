#pragma once
// The PC the game runs on, and what each piece of work costs on it. Every platform service
// charges its cost in virtual time, so a frame lasts as long as it did on that machine.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zoomling {

enum class Machine {
  k286,      // a 12 MHz AT with an 80287 and an 8-bit ISA EGA/VGA card
  k386,      // a 386DX-33 with a 387 and a 16-bit ISA VGA card
  k486,      // a 486DX2-66 with a local-bus VGA card
  kPentium,  // a Pentium 100 with a PCI VGA card
};

inline constexpr Machine kDefaultMachine = Machine::k386;
inline constexpr std::string_view kMachineNames = "286, 386, 486 or pentium";

// ZOOMLING_MACHINE's and the script's spelling: 286, 386, 486, pentium.
std::optional<Machine> ParseMachineName(std::string_view name);
std::string_view MachineName(Machine machine);

// The units of work the services are charged in.
enum class Cost {
  kLibraryCall,     // a call that only reads or sets the library's own variables
  kGraphicsCall,    // the fixed part of a drawing call: arguments, clipping, set-up
  kPixel,           // a pixel set by a line, arc, circle, ellipse or text
  kFillByte,        // a byte of video memory written by a solid fill, flood fill span or mode set
  kFloodRead,       // a pixel a flood fill reads to find its region
  kPaletteLoad,     // a palette entry or colour register loaded
  kModeSet,         // the fixed part of a mode set: the BIOS programs the card's registers
  kConsoleCall,     // the fixed part of a text-screen call
  kCharacter,       // a character and its attribute written on the text screen
  kRowScroll,       // a text row moved up by a scroll
  kBiosCall,        // a BIOS keyboard or clock call; Delay(0)
  kDosCall,         // a DOS call: time of day, files, memory
  kPortWrite,       // a speaker or timer port access
  kRealAdd,         // a statement of real arithmetic: an add or a subtract
  kRealMultiply,    // a multiply
  kRealDivide,      // a divide
  kRealRoot,        // a square root
  kRealCompare,     // a compare
  kRealConversion,  // a real rounded or truncated to an integer, or an integer taken as a real
};

inline constexpr std::size_t kCostCount = static_cast<std::size_t>(Cost::kRealConversion) + 1;

// What one unit of each kind of work costs on a machine, in nanoseconds, indexed by Cost.
using CostTable_ns = std::array<std::uint64_t, kCostCount>;
const CostTable_ns& CostsOf(Machine machine);

inline constexpr std::int64_t kBytesPerKilobyte = 1024;

// The conventional memory that the machine's DOS, its drivers and its resident programs leave free
// for the next program (what DOS's MEM calls the largest executable program size).
std::int64_t DosFreeMemoryOf_bytes(Machine machine);

}  // namespace zoomling
