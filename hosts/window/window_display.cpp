/*
 * Draws the game's picture, an optional level bar and a one-line message into an SDL window's
 * surface. ShowColorNumbers and ShowImage compare a frame with the last one, convert the changed
 * rows into source_ and pass them as runs to Present, which scales them with DrawRows and sends
 * their rectangles to the screen. When the surface or the source size no longer matches the
 * layout, Present hands over to Redraw, which calls LayOut and paints everything. Drawing depends
 * on LayOut having run, since it sets target_, picture_ and the scaling tables.
 */
#include "hosts/window/window_display.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <tuple>

#include "base/png/png_file.h"
#include "base/program_file.h"
#include "base/terminal_text.h"
#include "hosts/window/sdl_library.h"
#include "shell/platform/bitmap_font.h"
#include "shell/platform/time_units.h"

namespace zoomling {
namespace {

// The window opens at the largest whole multiple of this that fills at most three quarters of
// the screen, 640 x 480 at least.
constexpr int kWindowStepWidth = 320;
constexpr int kWindowStepHeight = 240;
constexpr int kSmallestWindowSteps = 2;
constexpr int kScreenShareNumerator = 3;
constexpr int kScreenShareDenominator = 4;
constexpr int kAssumedRefreshRate_hz = 60;
// Words in source_ have a zero top byte; DrawRows sets it so that the pixel is opaque in an
// ARGB8888 surface.
constexpr std::uint32_t kOpaque = 0xFF000000;
constexpr int kRgbBytes = 3;
// The sound cue's margin on each side, as a share of the window's width, and its bar's colour.
constexpr int kCueMarginDivisor = 16;
constexpr std::uint32_t kCueColor = 0x55FF55;
// The host's message: white on the settings menu's blue, its font scaled by a whole number to
// the window (1 up to 480 rows), a glyph's width of room around it.
constexpr std::uint32_t kMessageBoxColor = 0x0000AA;
constexpr std::uint32_t kMessageTextColor = 0xFFFFFF;
constexpr int kMessageRowsPerScale = 480;
// Changed rows this close together travel to the screen as one rectangle.
constexpr int kRowRunMergeGap = 8;

// On a usable area of 1920 x 1080, three quarters are 1440 x 810, which hold 4 steps across and 3
// down; the smaller wins and the window opens at 960 x 720. Without display bounds it opens at the
// smallest size.
int OpeningWindowSteps() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return kSmallestWindowSteps;
  const int steps_across = usable.w * kScreenShareNumerator / kScreenShareDenominator / kWindowStepWidth;
  const int steps_down = usable.h * kScreenShareNumerator / kScreenShareDenominator / kWindowStepHeight;
  return std::max(kSmallestWindowSteps, std::min(steps_across, steps_down));
}

// The emblem drawn at build time, installed or from the build tree; nothing when neither is found.
std::optional<RgbaImage> ReadWindowIcon() {
  const std::optional<std::filesystem::path> program = ThisProgramFile();
  if (!program) return std::nullopt;
  for (const char* from_program : {ZOOMLING_INSTALLED_ICON_FROM_PROGRAM, ZOOMLING_BUILT_ICON_FROM_PROGRAM}) {
    std::optional<RgbaImage> icon = ReadRgbaPng(program->parent_path() / from_program);
    if (icon) return icon;
  }
  return std::nullopt;
}

// Taskbars and window switchers show it; a window without one gets a generic picture.
void SetWindowIcon(SDL_Window* window) {
  std::optional<RgbaImage> icon = ReadWindowIcon();
  if (!icon) return;
  // The surface borrows the pixels of icon instead of copying them, so icon has to live until the
  // surface is freed. The pitch is four bytes a pixel.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon->rgba.data(), icon->width, icon->height, 32,
                                                            icon->width * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

// The first byte becomes the red one: the bytes 0x55, 0xFF, 0x55 give 0x55FF55.
std::uint32_t Xrgb(const std::uint8_t* rgb) {
  return std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
}

}  // namespace

std::unique_ptr<WindowDisplay> WindowDisplay::Open(bool fullscreen) {
  // Where the system offers it, the window's own pixels go to the screen a rectangle at a time;
  // a texture in between would carry the whole window for every frame. SDL_FRAMEBUFFER_ACCELERATION
  // in the environment still decides.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  // Owned from the start, so that each early return below also destroys a window that was already
  // created.
  std::unique_ptr<WindowDisplay> display(new WindowDisplay());
  const int steps = OpeningWindowSteps();
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  display->window_ = SDL_CreateWindow("Zoomling", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      steps * kWindowStepWidth, steps * kWindowStepHeight, flags);
  if (display->window_ == nullptr) {
    SayOnStderr("window: cannot open a window: ", SDL_GetError());
    return nullptr;
  }
  SDL_SetWindowMinimumSize(display->window_, kWindowStepWidth, kWindowStepHeight);
  SetWindowIcon(display->window_);
  // Asked for here so that a failure is reported and ends Open; Redraw would just return without
  // drawing.
  if (SDL_GetWindowSurface(display->window_) == nullptr) {
    SayOnStderr("window: cannot draw in the window: ", SDL_GetError());
    return nullptr;
  }
  SDL_SysWMinfo system_info;
  // SDL_GetWindowWMInfo reads the version to learn which layout of the structure the caller was
  // built with, so it has to be filled in first.
  SDL_VERSION(&system_info.version);
  if (SDL_GetWindowWMInfo(display->window_, &system_info) == SDL_TRUE && system_info.subsystem == SDL_SYSWM_X11) {
    display->event_descriptor_ = ConnectionNumber(system_info.info.x11.display);
  }
  display->ReadRefreshRate();
  // There is no picture yet, so this lays out the surface and paints the window black.
  display->Redraw();
  return display;
}

WindowDisplay::~WindowDisplay() {
  if (converting_surface_ != nullptr) SDL_FreeSurface(converting_surface_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

// Emptying both remembered frames makes the next comparison find a different size, so every row of
// the new picture is converted.
void WindowDisplay::ResizeSource(int width, int height) {
  source_width_ = width;
  source_height_ = height;
  source_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  source_color_numbers_.clear();
  source_rgb_.clear();
}

// Rows have to arrive in ascending order. With a gap of 8, a run ending at row 10 is extended by
// row 18, while row 19 starts a new one. Unchanged rows taken in between are harmless, as source_
// still holds their pixels.
void WindowDisplay::AddChangedRow(int row, RowRuns& runs) const {
  if (!runs.empty() && row - runs.back().second <= kRowRunMergeGap) {
    runs.back().second = row;
  } else {
    runs.emplace_back(row, row);
  }
}

void WindowDisplay::ShowColorNumbers(int width, int height, const std::vector<std::uint8_t>& color_numbers,
                                     const PixelColors& colors, std::vector<std::uint8_t>& changed_rows) {
  const auto row_width = static_cast<std::size_t>(width);
  const std::size_t pixel_count = row_width * static_cast<std::size_t>(height);
  // A frame whose buffer does not match its stated size is dropped before anything is changed,
  // marks included.
  if (width <= 0 || height <= 0 || color_numbers.size() != pixel_count) return;
  if (width != source_width_ || height != source_height_) ResizeSource(width, height);
  const bool marked = changed_rows.size() == static_cast<std::size_t>(height);
  // A frame is converted whole when there is no remembered one of its size, or when changed_rows
  // does not have one mark for each row and so cannot tell what is unchanged.
  const bool whole = source_color_numbers_.size() != pixel_count || !marked;
  // A palette fade moves a colour or two: only the rows that show one of them change.
  std::array<bool, std::tuple_size_v<PixelColors>> recoloured{};
  bool any_recoloured = false;
  if (!whole) {
    for (std::size_t number = 0; number < colors.size(); ++number) {
      recoloured[number] = colors[number] != source_colors_[number];
      any_recoloured = any_recoloured || recoloured[number];
    }
  }
  // source_ is about to hold this frame, so the remembered RGB image no longer describes it; the
  // next ShowImage then starts afresh.
  source_rgb_.clear();
  RowRuns runs;
  for (int row = 0; row < height; ++row) {
    const std::size_t begin = static_cast<std::size_t>(row) * row_width;
    const std::uint8_t* numbers = &color_numbers[begin];
    const bool drawn_into = !marked || changed_rows[static_cast<std::size_t>(row)] != 0;
    if (marked) changed_rows[static_cast<std::size_t>(row)] = 0;
    // A row is skipped only if its numbers are as before and none of them has a new colour. If
    // colour 4 changes, an unmarked row that contains a 4 is still converted. The mark is tested
    // first, which spares unmarked rows the memcmp.
    if (!whole && (!drawn_into || std::memcmp(numbers, &source_color_numbers_[begin], row_width) == 0) &&
        (!any_recoloured ||
         std::none_of(numbers, numbers + row_width, [&](std::uint8_t number) { return recoloured[number]; }))) {
      continue;
    }
    for (std::size_t pixel = begin; pixel < begin + row_width; ++pixel) source_[pixel] = colors[color_numbers[pixel]];
    // For a whole frame the remembered buffer may be empty, so it is replaced in one assignment
    // after the loop instead.
    if (!whole) std::memcpy(&source_color_numbers_[begin], numbers, row_width);
    AddChangedRow(row, runs);
  }
  // Kept even when no row changed; otherwise a new colour that no pixel shows would count as a
  // change again on every later frame and have the rows searched for it.
  source_colors_ = colors;
  if (runs.empty()) return;
  if (whole) source_color_numbers_ = color_numbers;
  Present(runs);
}

// Works as ShowColorNumbers does, but compares three bytes a pixel and has no marks to go by, so
// each row of a known image goes through memcmp.
void WindowDisplay::ShowImage(const RgbImage& image) {
  const auto row_width = static_cast<std::size_t>(image.width);
  const std::size_t pixel_count = row_width * static_cast<std::size_t>(image.height);
  if (image.width <= 0 || image.height <= 0 || image.rgb.size() != pixel_count * kRgbBytes) return;
  if (image.width != source_width_ || image.height != source_height_) ResizeSource(image.width, image.height);
  // The sizes also differ after a frame of colour numbers, which empties source_rgb_, so switching
  // between the two kinds converts the whole picture.
  const bool whole = source_rgb_.size() != image.rgb.size();
  source_color_numbers_.clear();
  const std::size_t row_bytes = row_width * kRgbBytes;
  RowRuns runs;
  for (int row = 0; row < image.height; ++row) {
    const std::size_t begin = static_cast<std::size_t>(row) * row_bytes;
    if (!whole && std::memcmp(&image.rgb[begin], &source_rgb_[begin], row_bytes) == 0) continue;
    std::uint32_t* target = &source_[static_cast<std::size_t>(row) * row_width];
    for (std::size_t byte = begin; byte < begin + row_bytes; byte += kRgbBytes) *target++ = Xrgb(&image.rgb[byte]);
    if (!whole) std::memcpy(&source_rgb_[begin], &image.rgb[begin], row_bytes);
    AddChangedRow(row, runs);
  }
  if (runs.empty()) return;
  if (whole) source_rgb_ = image.rgb;
  Present(runs);
}

// SDL may replace the surface when the window changes, so it is fetched anew each time. Its size
// is compared as well as its address, because a new surface could lie where the old one did. The
// source size counts too, since the scaling tables were made for it.
bool WindowDisplay::SurfaceIsCurrent() {
  const SDL_Surface* surface = SDL_GetWindowSurface(window_);
  return surface != nullptr && surface == surface_ && surface->w == surface_width_ && surface->h == surface_height_ &&
         laid_out_source_width_ == source_width_ && laid_out_source_height_ == source_height_;
}

void WindowDisplay::LayOut(SDL_Surface* surface) {
  surface_ = surface;
  surface_width_ = surface->w;
  surface_height_ = surface->h;
  laid_out_source_width_ = source_width_;
  laid_out_source_height_ = source_height_;
  // With the cue on, a surface 1280 wide gives margins of 80 and leaves 1120 for the picture. If
  // the picture fills that width, it starts at 80 and the bar covers columns 20 to 59.
  const int cue_margin = sound_cue_ ? surface->w / kCueMarginDivisor : 0;
  picture_ = FitPicture(surface->w - 2 * cue_margin, surface->h);
  // FitPicture knew only the width between the margins, so its result is moved right by the left
  // one.
  picture_.x += cue_margin;
  // The bar stands in the middle half of the left margin, as tall as the picture.
  cue_rect_ = {std::max(0, picture_.x / 4), picture_.y, std::max(1, picture_.x / 2), picture_.height};
  // These tables give the source column or row for each target one, so DrawRows looks positions up
  // instead of dividing for every pixel.
  source_column_of_ = NearestSourceIndices(source_width_, picture_.width);
  source_row_of_ = NearestSourceIndices(source_height_, picture_.height);
  if (converting_surface_ != nullptr) SDL_FreeSurface(converting_surface_);
  converting_surface_ = nullptr;
  target_ = surface;
  const Uint32 format = surface->format->format;
  // Both formats keep red, green and blue where the words in source_ have them, so pixels can be
  // written directly. Other formats are drawn in converting_surface_ and converted by
  // SDL_BlitSurface.
  if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) {
    converting_surface_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888);
    target_ = converting_surface_;
  }
}

// Rows are counted from the top of the picture, not of the window, and the last one is included.
// They must lie within picture_.height, as they index source_row_of_.
void WindowDisplay::DrawRows(int first_target_row, int last_target_row) {
  SDL_Surface* target = target_;
  if (target == nullptr || (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0)) return;
  auto* pixels = static_cast<std::uint8_t*>(target->pixels);
  const std::uint32_t* previous_row = nullptr;
  int previous_source_row = -1;
  for (int row = first_target_row; row <= last_target_row; ++row) {
    // The pitch is in bytes and may include padding, so the row is found on the byte pointer
    // before the cast; picture_.x is then added in pixels.
    auto* target_row = reinterpret_cast<std::uint32_t*>(pixels + (picture_.y + row) * target->pitch) + picture_.x;
    const int source_row = source_row_of_[static_cast<std::size_t>(row)];
    // When the picture is enlarged, neighbouring target rows share a source row, and the finished
    // one above is copied instead of scaled again. The starting value of -1 matches no source row,
    // so previous_row is set before it is read.
    if (source_row == previous_source_row) {
      std::memcpy(target_row, previous_row, static_cast<std::size_t>(picture_.width) * sizeof(std::uint32_t));
    } else {
      const std::uint32_t* source =
          &source_[static_cast<std::size_t>(source_row) * static_cast<std::size_t>(source_width_)];
      if (picture_.width == source_width_) {
        // The picture at its own width: a straight copy, which the compiler does a vector at a time.
        for (int column = 0; column < picture_.width; ++column) target_row[column] = kOpaque | source[column];
      } else {
        for (int column = 0; column < picture_.width; ++column) {
          target_row[column] = kOpaque | source[source_column_of_[static_cast<std::size_t>(column)]];
        }
      }
    }
    previous_row = target_row;
    previous_source_row = source_row;
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
}

void WindowDisplay::Present(const RowRuns& runs) {
  // After a change of surface or source size, the old tables and rectangles no longer fit, so
  // single rows cannot be drawn.
  if (!SurfaceIsCurrent()) {
    Redraw();
    return;
  }
  std::vector<SDL_Rect> rectangles;
  for (const auto& [first_source_row, last_source_row] : runs) {
    // The target rows that show these source rows; none when shrinking drops them all.
    const auto begin = std::lower_bound(source_row_of_.begin(), source_row_of_.end(), first_source_row);
    // Both searches need source_row_of_ in ascending order. If each source row fills two target
    // rows, source rows 10 to 12 give begin at 20 and end at 26, so target rows 20 to 25 are
    // drawn.
    const auto end = std::upper_bound(begin, source_row_of_.end(), last_source_row);
    if (begin == end) continue;
    const auto first_row = static_cast<int>(begin - source_row_of_.begin());
    const auto last_row = static_cast<int>(end - source_row_of_.begin()) - 1;
    DrawRows(first_row, last_row);
    rectangles.push_back({picture_.x, picture_.y + first_row, picture_.width, last_row - first_row + 1});
  }
  if (rectangles.empty()) return;
  // Rows of the picture drawn over the message: it goes back on top.
  if (!message_.empty() && std::any_of(rectangles.begin(), rectangles.end(), [&](const SDL_Rect& rectangle) {
        return rectangle.x < message_rect_.x + message_rect_.w && message_rect_.x < rectangle.x + rectangle.w &&
               rectangle.y < message_rect_.y + message_rect_.h && message_rect_.y < rectangle.y + rectangle.h;
      })) {
    DrawMessage();
    // The box may reach beyond the rows just drawn, so it is sent as a rectangle of its own.
    rectangles.push_back(message_rect_);
  }
  if (converting_surface_ != nullptr) {
    // Each rectangle is taken by value because SDL_BlitSurface writes the clipped area back into
    // its destination rectangle, and the list is still needed for the update below.
    for (SDL_Rect rectangle : rectangles) SDL_BlitSurface(converting_surface_, &rectangle, surface_, &rectangle);
  }
  SDL_UpdateWindowSurfaceRects(window_, rectangles.data(), static_cast<int>(rectangles.size()));
}

// Paints from back to front: black for the bars, the picture, the cue in its margin, then the
// message. LayOut runs every time, which is how a new surface, source size or cue setting takes
// effect.
void WindowDisplay::Redraw() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  LayOut(surface);
  if (target_ == nullptr) return;
  SDL_FillRect(target_, nullptr, SDL_MapRGB(target_->format, 0, 0, 0));
  if (!source_.empty() && picture_.height > 0) DrawRows(0, picture_.height - 1);
  if (sound_cue_) DrawCue();
  DrawMessage();
  if (converting_surface_ != nullptr) SDL_BlitSurface(converting_surface_, nullptr, surface_, nullptr);
  SDL_UpdateWindowSurface(window_);
}

void WindowDisplay::SetSoundCue(bool on) {
  sound_cue_ = on;
  // The margins change the picture's size, and SurfaceIsCurrent does not look at sound_cue_, so
  // the new layout has to be forced here.
  Redraw();
}

void WindowDisplay::ShowCueLevel(double level) {
  // While the cue is off the level is not stored, so switching it on shows the last level drawn
  // until another arrives.
  if (!sound_cue_ || level == cue_level_) return;
  cue_level_ = level;
  if (!SurfaceIsCurrent()) {
    Redraw();
    return;
  }
  DrawCue();
  SDL_Rect rectangle = cue_rect_;
  if (converting_surface_ != nullptr) SDL_BlitSurface(converting_surface_, &rectangle, surface_, &rectangle);
  SDL_UpdateWindowSurfaceRects(window_, &rectangle, 1);
}

// Paints the empty part above as well as the bar, so that a falling level erases the old top. For
// a cue 400 rows high, a level of 0.25 gives 300 black rows over a bar of 100; adding 0.5 rounds
// to the nearest row.
void WindowDisplay::DrawCue() {
  if (target_ == nullptr) return;
  SDL_Rect empty = cue_rect_;
  const int bar_height = static_cast<int>(cue_level_ * cue_rect_.h + 0.5);
  empty.h = cue_rect_.h - bar_height;
  SDL_FillRect(target_, &empty, SDL_MapRGB(target_->format, 0, 0, 0));
  SDL_Rect bar{cue_rect_.x, cue_rect_.y + empty.h, cue_rect_.w, bar_height};
  SDL_FillRect(target_, &bar,
               SDL_MapRGB(target_->format, kCueColor >> 16 & 0xFF, kCueColor >> 8 & 0xFF, kCueColor & 0xFF));
}

void WindowDisplay::ShowMessage(const std::string& text) {
  if (text == message_) return;
  message_ = text;
  // The box comes and goes with the whole window drawn again, which happens once a message.
  Redraw();
}

void WindowDisplay::DrawMessage() {
  if (target_ == nullptr || message_.empty()) return;
  // A surface of 1920 x 1080 gives scale 2 and cells 16 pixels wide; the line then holds at most
  // (1920 - 64) / 16 = 116 characters, and the rest is cut off.
  const int scale = std::max(1, surface_height_ / kMessageRowsPerScale);
  const int cell_width = kBitmapGlyphWidth * scale;
  const int room = cell_width;
  // As much of the line as the window's width holds.
  const auto columns = static_cast<int>(std::min<std::size_t>(
      message_.size(), static_cast<std::size_t>(std::max(0, surface_width_ - 4 * room) / cell_width)));
  if (columns == 0) return;
  const int box_height = kTextGlyphHeight * scale + room;
  // Kept in a member because Present needs it to tell whether changed rows have run over the box.
  message_rect_ = {room, std::max(0, surface_height_ - room - box_height), columns * cell_width + room, box_height};
  SDL_FillRect(target_, &message_rect_,
               SDL_MapRGB(target_->format, kMessageBoxColor >> 16 & 0xFF, kMessageBoxColor >> 8 & 0xFF,
                          kMessageBoxColor & 0xFF));
  const Uint32 ink = SDL_MapRGB(target_->format, kMessageTextColor >> 16 & 0xFF, kMessageTextColor >> 8 & 0xFF,
                                kMessageTextColor & 0xFF);
  for (int column = 0; column < columns; ++column) {
    // Through an unsigned byte, so that codes above 127 do not turn negative where char is signed.
    const auto glyph = TextGlyph(static_cast<std::uint8_t>(message_[static_cast<std::size_t>(column)]));
    for (int y = 0; y < kTextGlyphHeight; ++y) {
      for (int x = 0; x < kBitmapGlyphWidth; ++x) {
        // The highest bit of a glyph's row is its leftmost pixel. Only set bits are painted, each
        // as a square of scale x scale.
        if ((glyph[static_cast<std::size_t>(y)] & (0x80 >> x)) == 0) continue;
        SDL_Rect dot{message_rect_.x + room / 2 + column * cell_width + x * scale,
                     message_rect_.y + room / 2 + y * scale, scale, scale};
        SDL_FillRect(target_, &dot, ink);
      }
    }
  }
}

void WindowDisplay::ToggleFullscreen() {
  const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // The switch changes the window's size, so the picture is laid out and drawn for the new surface
  // at once.
  Redraw();
}

void WindowDisplay::SetTitle(const char* title) { SDL_SetWindowTitle(window_, title); }

void WindowDisplay::ReadRefreshRate() {
  SDL_DisplayMode mode{};
  int rate_hz = kAssumedRefreshRate_hz;
  const int display_index = SDL_GetWindowDisplayIndex(window_);
  // SDL reports a rate of 0 when it does not know it; that, or a failed call, leaves the assumed
  // 60 Hz, which also keeps the division below from dividing by zero.
  if (display_index >= 0 && SDL_GetCurrentDisplayMode(display_index, &mode) == 0 && mode.refresh_rate > 0) {
    rate_hz = mode.refresh_rate;
  }
  // Whole microseconds, rounded down: 60 Hz gives 16,666 and 144 Hz gives 6,944.
  refresh_period_us_ = kMicrosecondsPerSecond / rate_hz;
}

}  // namespace zoomling
