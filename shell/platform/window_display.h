#pragma once
// The window and what it shows: the machine's picture, scaled sharp to fit and kept at the 4:3
// shape of a PC monitor whatever the mode's pixel shape, with black bars where the window's
// shape differs.

#include <SDL_render.h>
#include <SDL_video.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "shell/platform/screen_image.h"

namespace zoomling {

struct PictureRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// The largest 4:3 picture that the output holds, centred.
PictureRect FitPicture(int output_width, int output_height);

class WindowDisplay {
 public:
  // Nothing, after a line on stderr, when no window can be had.
  static std::unique_ptr<WindowDisplay> Open(bool fullscreen);

  WindowDisplay(const WindowDisplay&) = delete;
  WindowDisplay& operator=(const WindowDisplay&) = delete;
  ~WindowDisplay();

  // Shows the picture; false, presenting nothing, when it is the picture already shown.
  bool Show(const RgbImage& image);
  // Draws the shown picture again (the window was uncovered or resized).
  void Redraw();
  void ToggleFullscreen();
  // The display the window is on may have changed: its refresh rate with it.
  void ReadRefreshRate();

  std::int64_t refresh_period_us() const { return refresh_period_us_; }

 private:
  WindowDisplay() = default;
  // Copies the rows from first_row to last_row of image into the texture and remembers them.
  void Upload(const RgbImage& image, int first_row, int last_row);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  RgbImage shown_;
  std::vector<std::uint32_t> texture_rows_;  // staging for the rows that changed
  std::int64_t refresh_period_us_ = 0;
};

}  // namespace zoomling
