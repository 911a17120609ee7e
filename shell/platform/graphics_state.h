#pragma once
// The graphics library's own settings (colour, fill, text style, current position, last error),
// kept apart from the video memory they draw into.

#include <cstdint>

namespace zoomling {

struct GraphicsState {
  int color = 0;
  int fill_pattern = 1;
  int fill_color = 0;
  int font = 0;
  int text_direction = 0;
  int text_size = 1;
  int justify_horizontal = 0;
  int justify_vertical = 2;
  int current_x = 0;
  int current_y = 0;
  int last_result = 0;
  bool initialised = false;
};

}  // namespace zoomling
