#pragma once
// The window and what it shows: the machine's picture at 4:3, scaled sharp to fit, with black
// bars where the window's shape differs.
//
// The picture is drawn straight into the window's surface, and only the rows that changed are
// scaled and sent to the screen: most frames of the game move two small figures, and a frame
// then costs a few dozen rows instead of the whole window.

#include <SDL_video.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hosts/pacing/picture_scaling.h"
#include "shell/platform/screen_image.h"

namespace zoomling {

class WindowDisplay {
 public:
  // Nothing, after a line on stderr, when no window can be had.
  static std::unique_ptr<WindowDisplay> Open(bool fullscreen);

  WindowDisplay(const WindowDisplay&) = delete;
  WindowDisplay& operator=(const WindowDisplay&) = delete;
  ~WindowDisplay();

  // Shows a frame buffer of colour numbers, row by row, or a composed image; presents nothing
  // when it is the picture already shown. Rows of the frame buffer not marked in changed_rows
  // are as last shown; the marks are cleared as they are taken.
  void ShowColorNumbers(int width, int height, const std::vector<std::uint8_t>& color_numbers,
                        const PixelColors& colors, std::vector<std::uint8_t>& changed_rows);
  void ShowImage(const RgbImage& image);
  // Draws the whole window again (uncovered, resized, fullscreen toggled).
  void Redraw();
  void ToggleFullscreen();
  // The sound cue: with it on, the picture leaves a margin on each side, and the left one shows
  // a bar of the level given (CueLevelOf), 0 for none.
  void SetSoundCue(bool on);
  void ShowCueLevel(double level);
  void SetTitle(const char* title);
  // A line of the host's own (what F9 did) in the PC's 8 x 16 font, in a box at the bottom left
  // of the window, drawn in the window over what it shows and never into the machine's picture;
  // empty: none. Code page 437 bytes.
  void ShowMessage(const std::string& text);
  // The display the window is on may have changed: its refresh rate with it.
  void ReadRefreshRate();

  std::int64_t refresh_period_us() const { return refresh_period_us_; }
  // The connection to the window system that its events arrive on, where the host can wait on it
  // itself (X11); nothing elsewhere.
  std::optional<int> event_descriptor() const { return event_descriptor_; }

 private:
  // Source rows, first and last, that changed.
  using RowRuns = std::vector<std::pair<int, int>>;

  WindowDisplay() = default;
  void ResizeSource(int width, int height);
  void AddChangedRow(int row, RowRuns& runs) const;
  // True when the window's surface is the one the picture was laid out for.
  bool SurfaceIsCurrent();
  void LayOut(SDL_Surface* surface);
  void DrawRows(int first_target_row, int last_target_row);
  void DrawCue();
  void DrawMessage();
  void Present(const RowRuns& runs);

  SDL_Window* window_ = nullptr;
  std::int64_t refresh_period_us_ = 0;
  std::optional<int> event_descriptor_;

  // The picture at its own size, one 0x00RRGGBB word a pixel, and what it was made from.
  int source_width_ = 0;
  int source_height_ = 0;
  std::vector<std::uint32_t> source_;
  std::vector<std::uint8_t> source_color_numbers_;
  PixelColors source_colors_{};
  std::vector<std::uint8_t> source_rgb_;

  // The window's side: its surface (owned by SDL), or a surface of ours in the picture's pixel
  // format that is copied into it when the window's format differs.
  SDL_Surface* surface_ = nullptr;
  SDL_Surface* converting_surface_ = nullptr;
  SDL_Surface* target_ = nullptr;  // the one drawn into; nothing when neither can be had
  int surface_width_ = 0;
  int surface_height_ = 0;
  int laid_out_source_width_ = 0;
  int laid_out_source_height_ = 0;
  PictureRect picture_;
  bool sound_cue_ = false;
  double cue_level_ = 0;
  SDL_Rect cue_rect_{};
  std::string message_;
  SDL_Rect message_rect_{};
  std::vector<int> source_column_of_;
  std::vector<int> source_row_of_;
};

}  // namespace zoomling
