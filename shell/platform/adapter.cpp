#include "shell/platform/adapter.h"

#include <array>

#include "shell/platform/graphics.h"

namespace zoomling {
namespace {

struct AdapterEntry {
  std::string_view name;
  Adapter adapter;
};

constexpr std::array<AdapterEntry, 8> kAdapterNames = {{
    {"vga", Adapter::kVga},
    {"ega", Adapter::kEga},
    {"cga", Adapter::kCga},
    {"cga4", Adapter::kCga4},
    {"herc", Adapter::kHerc},
    {"att", Adapter::kAtt},
    {"pc3270", Adapter::kPc3270},
    {"none", Adapter::kNone},
}};

// Each adapter offers the one mode the game is meant to run in on it. A VGA shows its 480 lines at
// 60 Hz and the older cards' modes (200 lines doubled, 350, 400) at 70 Hz; the Hercules card
// drives a monochrome monitor at 50 Hz.
constexpr int kVga480LineRefreshRate_hz = 60;
constexpr int kVgaRefreshRate_hz = 70;
constexpr int kHerculesRefreshRate_hz = 50;
constexpr std::array<AdapterMode, 7> kModes = {{
    {Adapter::kVga, kVgaDriver, 2, 640, 480, 15, true, kVga480LineRefreshRate_hz},
    {Adapter::kEga, kEgaDriver, 1, 640, 350, 15, true, kVgaRefreshRate_hz},
    {Adapter::kCga, kCgaDriver, 4, 640, 200, 1, false, kVgaRefreshRate_hz},
    {Adapter::kCga4, kCgaDriver, 1, 320, 200, 3, false, kVgaRefreshRate_hz},
    {Adapter::kHerc, kHercMonoDriver, 0, 720, 348, 1, false, kHerculesRefreshRate_hz},
    {Adapter::kAtt, kAtt400Driver, 5, 640, 400, 1, false, kVgaRefreshRate_hz},
    {Adapter::kPc3270, kPc3270Driver, 0, 720, 350, 1, false, kVgaRefreshRate_hz},
}};

}  // namespace

std::optional<AdapterMode> ModeOf(Adapter adapter) {
  for (const AdapterMode& mode : kModes) {
    if (mode.adapter == adapter) return mode;
  }
  return std::nullopt;
}

std::optional<Adapter> ParseAdapterName(std::string_view name) {
  for (const AdapterEntry& entry : kAdapterNames) {
    if (entry.name == name) return entry.adapter;
  }
  return std::nullopt;
}

std::string_view AdapterName(Adapter adapter) {
  for (const AdapterEntry& entry : kAdapterNames) {
    if (entry.adapter == adapter) return entry.name;
  }
  return "";
}

}  // namespace zoomling
