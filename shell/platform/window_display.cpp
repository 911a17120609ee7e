/*
 * Shows RGB images in an SDL window, scaled to a centred 4:3 picture with black around it. Show
 * compares each image with shown_, the copy of what the texture holds, and sends only the changed
 * band of rows through Upload before Redraw paints the window. Upload updates texture and copy
 * together; if they drifted apart, later comparisons would miss changes. Open builds the window
 * first, then the renderer, and the destructor takes them down in reverse.
 */
#include "shell/platform/window_display.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zoomling {
namespace {

constexpr int kAspectWidth = 4;
constexpr int kAspectHeight = 3;
// The window opens at the largest whole multiple of this that fills at most three quarters of
// the screen, 640 x 480 at least.
constexpr int kWindowStepWidth = 320;
constexpr int kWindowStepHeight = 240;
constexpr int kSmallestWindowSteps = 2;
constexpr int kScreenShareNumerator = 3;
constexpr int kScreenShareDenominator = 4;
constexpr int kAssumedRefreshRate_hz = 60;
constexpr std::int64_t kMicrosecondsPerSecond = 1000000;

// A usable area of 1920 x 1040 allows 1440 / 320 = 4 steps across and 780 / 240 = 3 down; the
// smaller count wins, giving 960 x 720. If the area cannot be read, the smallest size is used.
int OpeningWindowSteps() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return kSmallestWindowSteps;
  const int steps_across = usable.w * kScreenShareNumerator / kScreenShareDenominator / kWindowStepWidth;
  const int steps_down = usable.h * kScreenShareNumerator / kScreenShareDenominator / kWindowStepHeight;
  return std::max(kSmallestWindowSteps, std::min(steps_across, steps_down));
}

}  // namespace

// Compares the shapes by cross-multiplying, which avoids fractions. An output of 1920 x 1080 is
// wider than 4:3, so the height rules: the picture is 1440 x 1080 with x = 240. At 800 x 800 the
// width rules: 800 x 600 with y = 100.
PictureRect FitPicture(int output_width, int output_height) {
  PictureRect picture;
  if (output_width * kAspectHeight <= output_height * kAspectWidth) {
    picture.width = output_width;
    picture.height = output_width * kAspectHeight / kAspectWidth;
  } else {
    picture.height = output_height;
    picture.width = output_height * kAspectWidth / kAspectHeight;
  }
  picture.x = (output_width - picture.width) / 2;
  picture.y = (output_height - picture.height) / 2;
  return picture;
}

// Returns nullptr after reporting the reason if the window or renderer cannot be made; the
// unique_ptr then destroys the half-built display, whose destructor skips what was never created.
std::unique_ptr<WindowDisplay> WindowDisplay::Open(bool fullscreen) {
  std::unique_ptr<WindowDisplay> display(new WindowDisplay());
  const int steps = OpeningWindowSteps();
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  display->window_ = SDL_CreateWindow("Zoomling", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      steps * kWindowStepWidth, steps * kWindowStepHeight, flags);
  if (display->window_ == nullptr) {
    std::fprintf(stderr, "window: cannot open a window: %s\n", SDL_GetError());
    return nullptr;
  }
  SDL_SetWindowMinimumSize(display->window_, kWindowStepWidth, kWindowStepHeight);
  // No vertical sync: presenting must never hold up the game's clock or its sound.
  display->renderer_ = SDL_CreateRenderer(display->window_, -1, 0);
  if (display->renderer_ == nullptr) {
    std::fprintf(stderr, "window: cannot draw in the window: %s\n", SDL_GetError());
    return nullptr;
  }
  // Needs the window to exist, since the rate is that of the display it stands on.
  display->ReadRefreshRate();
  { SDL_RendererInfo info; SDL_GetRendererInfo(display->renderer_, &info); std::fprintf(stderr, "DEBUG renderer %s\n", info.name); }
  display->Redraw();
  return display;
}

WindowDisplay::~WindowDisplay() {
  // The texture goes first because destroying a renderer also frees its textures.
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

// Returns true when a new picture was drawn, and false for an image identical to the last, which
// costs no upload or redraw.
bool WindowDisplay::Show(const RgbImage& image) {
  if (image.width != shown_.width || image.height != shown_.height) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, image.width,
                                 image.height);
    if (texture_ == nullptr) return false;
    // Nearest-neighbour scaling keeps the pixels hard-edged when enlarged.
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    // The copy gets its new size before Upload, which writes into it without resizing.
    shown_ = RgbImage{image.width, image.height, std::vector<std::uint8_t>(image.rgb.size())};
    Upload(image, 0, image.height - 1);
    Redraw();
    return true;
  }
  // Most frames change a few small figures: only the rows between the first and the last
  // changed one travel to the texture.
  const std::size_t row_bytes = static_cast<std::size_t>(image.width) * 3;
  int first_row = 0;
  while (first_row < image.height &&
         std::memcmp(&image.rgb[first_row * row_bytes], &shown_.rgb[first_row * row_bytes], row_bytes) == 0) {
    ++first_row;
  }
  if (first_row == image.height) return false;
  int last_row = image.height - 1;
  // Needs no lower bound: first_row is known to differ, so the search stops there at the latest.
  while (std::memcmp(&image.rgb[last_row * row_bytes], &shown_.rgb[last_row * row_bytes], row_bytes) == 0) {
    --last_row;
  }
  Upload(image, first_row, last_row);
  Redraw();
  return true;
}

// Both row numbers are inclusive. For rows 10 to 12 of a 320-pixel-wide image, bytes 9600 up to
// 12480 are copied and packed into 960 words.
void WindowDisplay::Upload(const RgbImage& image, int first_row, int last_row) {
  const std::size_t row_bytes = static_cast<std::size_t>(image.width) * 3;
  const std::size_t begin = first_row * row_bytes;
  const std::size_t end = (last_row + 1) * row_bytes;
  std::copy(image.rgb.begin() + begin, image.rgb.begin() + end, shown_.rgb.begin() + begin);
  texture_rows_.resize(static_cast<std::size_t>(image.width) * (last_row - first_row + 1));
  for (std::size_t source = begin, target = 0; source < end; source += 3, ++target) {
    texture_rows_[target] = std::uint32_t{image.rgb[source]} << 16 | std::uint32_t{image.rgb[source + 1]} << 8 |
                            image.rgb[source + 2];
  }
  const SDL_Rect rows{0, first_row, image.width, last_row - first_row + 1};
  // The last argument is the length of a source row in bytes, four for each packed pixel.
  SDL_UpdateTexture(texture_, &rows, texture_rows_.data(), image.width * 4);
}

// Clears the whole output each time, which paints the bars beside the picture. The size is asked
// of the renderer because on a high-density screen it can exceed the window's size.
void WindowDisplay::Redraw() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(renderer_);
  if (texture_ != nullptr) {
    int output_width = 0;
    int output_height = 0;
    SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
    const PictureRect picture = FitPicture(output_width, output_height);
    const SDL_Rect target{picture.x, picture.y, picture.width, picture.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  }
  SDL_RenderPresent(renderer_);
}

void WindowDisplay::ToggleFullscreen() {
  const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Redraw();
}

// A rate of 0 means that SDL does not know it, so 60 Hz stands in and the division stays valid; 60
// Hz gives a period of 16666 microseconds.
void WindowDisplay::ReadRefreshRate() {
  SDL_DisplayMode mode{};
  int rate_hz = kAssumedRefreshRate_hz;
  const int display_index = SDL_GetWindowDisplayIndex(window_);
  if (display_index >= 0 && SDL_GetCurrentDisplayMode(display_index, &mode) == 0 && mode.refresh_rate > 0) {
    rate_hz = mode.refresh_rate;
  }
  refresh_period_us_ = kMicrosecondsPerSecond / rate_hz;
}

}  // namespace zoomling
