#pragma once
// The display adapters the graphics start-up can detect, and the one mode each offers.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zoomling {

enum class Adapter { kVga, kEga, kCga, kCga4, kHerc, kAtt, kPc3270, kNone };

struct AdapterMode {
  Adapter adapter = Adapter::kVga;
  std::int16_t driver = 0;
  std::int16_t mode = 0;
  int width = 0;
  int height = 0;
  int max_color = 0;
  bool programmable_palette = false;
  int refresh_rate_hz = 0;  // how often the display shows the mode anew (display_timing.h)
};

// The mode of an adapter; nothing for Adapter::kNone.
std::optional<AdapterMode> ModeOf(Adapter adapter);

// ZOOMLING_ADAPTER's spelling: vga, ega, cga, cga4, herc, att, pc3270, none.
std::optional<Adapter> ParseAdapterName(std::string_view name);
std::string_view AdapterName(Adapter adapter);

}  // namespace zoomling
