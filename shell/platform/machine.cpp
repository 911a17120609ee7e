#include "shell/platform/machine.h"

#include <array>

namespace zoomling {
namespace {

constexpr std::size_t kMachineCount = 4;
constexpr double kNanosecondsPerMicrosecond = 1000.0;

// What sets a machine's pace: the processor, the bus to the video card and the ISA bus that the
// timer and the speaker sit on. MIPS are Intel's published figures (the 286's scaled from its 2.66
// at 12.5 MHz); the clocks of the 16-bit MUL and DIV instructions are the data sheets' counts (the
// 386's and 486's for full 16-bit operands, where their early-out multiply takes longest). Bus
// times are estimates from the buses' clocks and the wait states a VGA card of the kind adds, but
// the Pentium's reads: a common PCI card of 1995 (an S3 Trio64) reads a byte in 25 PCI clocks, as
// PC emulators' per-card timing tables give it.
//
// The game's arithmetic does not use the coprocessor. Its values are 6-byte software reals (the
// game's tenth, 0.10000000000002274, is exactly 0.1 in that format), which no coprocessor of the
// period can load: every operation runs in the run-time library's routines on the processor.
struct MachineBasis {
  double mips;
  double cpu_mhz;
  double multiply_cycles, divide_cycles;  // MUL and DIV of 16-bit registers
  double video_read_ns, video_write_ns;   // one byte of video memory
  double card_port_ns;                    // one port access to the video card's registers or DAC
  double isa_port_ns;                     // one port access on the ISA bus (timer, speaker)
};

constexpr std::array<MachineBasis, kMachineCount> kBases = {{
    // 286-12; an 8-bit ISA card at 8 MHz: 6 bus clocks and a wait state a byte.
    {2.6, 12, 21, 22, 1000, 1000, 1000, 1000},
    // 386DX-33; a 16-bit ISA card at 8.33 MHz: 3 bus clocks and wait states a byte.
    {11.4, 33, 22, 22, 600, 500, 1000, 1000},
    // 486DX2-66; VESA local bus at 33 MHz, reads slower than writes.
    {54, 66, 26, 24, 180, 90, 150, 1000},
    // Pentium 100; PCI at 33 MHz, posted writes, reads of 25 bus clocks.
    {166, 100, 11, 25, 750, 60, 120, 1000},
}};

// What one unit of each cost does on any machine. Instruction counts are estimates from the
// shape of the period code (a BGI driver, the Crt unit, the BIOS, the run-time library's 6-byte
// real routines); bus accesses follow from the hardware: a planar VGA mode sets a pixel by loading
// the latches and writing through a mask, and writes eight pixels a byte when it fills.
struct Recipe {
  double instructions = 0;
  double multiplies = 0;  // MUL instructions, beyond the instructions' average pace
  double divides = 0;     // DIV instructions, likewise
  double video_reads = 0;
  double video_writes = 0;
  double card_ports = 0;
  double isa_ports = 0;
};

// A statement of real arithmetic loads its operands into registers (three words each), calls the
// routine and stores the result. The routines unpack the 40-bit mantissas, align, operate,
// normalise, round and pack.
constexpr Recipe RecipeOf(Cost cost) {
  switch (cost) {
    case Cost::kLibraryCall:
      return {.instructions = 15};  // a far call, a variable, a return
    case Cost::kGraphicsCall:
      // The unit's wrapper, the driver's dispatch, the clipping; the card's write mode, set/reset,
      // enable and map mask registers, each an index and a value.
      return {.instructions = 500, .card_ports = 8};
    case Cost::kPixel:
      // A Bresenham step, the address, the bit mask register (a new bit every pixel), the latch
      // load and the masked write.
      return {.instructions = 20, .video_reads = 1, .video_writes = 1, .card_ports = 1};
    case Cost::kFillByte:
      return {.instructions = 1, .video_writes = 1};  // a string store: the bus is the limit
    case Cost::kFloodRead:
      return {.instructions = 20, .video_reads = 1};  // the colour compare and the span bookkeeping
    case Cost::kPaletteLoad:
      return {.instructions = 40, .card_ports = 4};  // an index and three components
    case Cost::kModeSet:
      return {.instructions = 3000, .card_ports = 60};  // the BIOS loads every register of the card
    case Cost::kConsoleCall:
      return {.instructions = 60};
    case Cost::kCharacter:
      return {.instructions = 30, .video_writes = 2};  // the control-character tests, the cell's two bytes
    case Cost::kRowScroll:
      return {.instructions = 20, .video_reads = 160, .video_writes = 160};  // 80 cells moved
    case Cost::kBiosCall:
      return {.instructions = 100};  // INT, the handler, IRET
    case Cost::kDosCall:
      return {.instructions = 400};  // INT 21h and its dispatch
    case Cost::kPortWrite:
      return {.instructions = 5, .isa_ports = 1};
    case Cost::kRealAdd:
      // The exponents compared, the smaller operand shifted into line a byte and then a bit at a
      // time, three words added or subtracted, the result normalised.
      return {.instructions = 95};
    case Cost::kRealMultiply:
      return {.instructions = 75, .multiplies = 6};  // the mantissas' partial products, word by word
    case Cost::kRealDivide:
      // A quotient word at a time, each estimated by a DIV and corrected by a MUL.
      return {.instructions = 120, .multiplies = 3, .divides = 3};
    case Cost::kRealRoot:
      // A first guess from the halved exponent, then four Newton steps, each a divide and an add.
      return {.instructions = 860, .multiplies = 12, .divides = 12};
    case Cost::kRealCompare:
      return {.instructions = 25};  // the signs, the exponents, then the mantissas' words
    case Cost::kRealConversion:
      return {.instructions = 50};  // the mantissa shifted to the binary point, rounded, range-checked
  }
  return {};
}

using CostTable = std::array<CostTable_ns, kMachineCount>;

constexpr CostTable MakeCostTable() {
  CostTable table{};
  for (std::size_t machine = 0; machine < kMachineCount; ++machine) {
    const MachineBasis& basis = kBases[machine];
    for (std::size_t cost = 0; cost < kCostCount; ++cost) {
      const Recipe recipe = RecipeOf(static_cast<Cost>(cost));
      const double ns = recipe.instructions * kNanosecondsPerMicrosecond / basis.mips +
                        (recipe.multiplies * basis.multiply_cycles + recipe.divides * basis.divide_cycles) *
                            kNanosecondsPerMicrosecond / basis.cpu_mhz +
                        recipe.video_reads * basis.video_read_ns + recipe.video_writes * basis.video_write_ns +
                        recipe.card_ports * basis.card_port_ns + recipe.isa_ports * basis.isa_port_ns;
      table[machine][cost] = static_cast<std::uint64_t>(ns + 0.5);
    }
  }
  return table;
}

constexpr CostTable kCostTable = MakeCostTable();

// Each PC runs the DOS of its day, set up as its owner would have it. Of the 640 KB of conventional
// memory, DOS keeps its kernel, buffers and the shell's resident part, and the drivers a player had
// loaded (a mouse driver, a disk cache, a CD-ROM driver) take theirs, low or in upper memory.
constexpr std::array<std::int64_t, kMachineCount> kDosFree_bytes = {
    // MS-DOS 3.30, all of it low: kernel and buffers 55 KB, COMMAND.COM 4 KB, a mouse driver 14 KB.
    567 * kBytesPerKilobyte,
    // MS-DOS 5.0 with DOS=HIGH: 18 KB low, COMMAND.COM 3 KB, mouse 14 KB and SMARTDRV 28 KB low.
    577 * kBytesPerKilobyte,
    // MS-DOS 6.2 set up by MemMaker: DOS high, the drivers in upper memory, 20 KB left low.
    620 * kBytesPerKilobyte,
    // MS-DOS 6.22 as on the 486, with the CD-ROM's MSCDEX that did not fit high: 17 KB more.
    603 * kBytesPerKilobyte,
};

struct NamedMachine {
  std::string_view name;
  Machine machine;
};

constexpr std::array<NamedMachine, kMachineCount> kNames = {{
    {"286", Machine::k286},
    {"386", Machine::k386},
    {"486", Machine::k486},
    {"pentium", Machine::kPentium},
}};

}  // namespace

std::optional<Machine> ParseMachineName(std::string_view name) {
  for (const NamedMachine& named : kNames) {
    if (named.name == name) return named.machine;
  }
  return std::nullopt;
}

std::string_view MachineName(Machine machine) { return kNames[static_cast<std::size_t>(machine)].name; }

const CostTable_ns& CostsOf(Machine machine) { return kCostTable[static_cast<std::size_t>(machine)]; }

std::int64_t DosFreeMemoryOf_bytes(Machine machine) { return kDosFree_bytes[static_cast<std::size_t>(machine)]; }

}  // namespace zoomling
