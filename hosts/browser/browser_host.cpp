#include "hosts/browser/browser_host.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/browser/browser_keys.h"
#include "hosts/browser/browser_pads.h"
#include "hosts/browser/browser_page.h"
#include "hosts/pacing/paced_host.h"
#include "hosts/pacing/picture_schedule.h"
#include "shell/platform/pc.h"
#include "shell/platform/screen_image.h"

namespace zoomling {
namespace {

constexpr double kMicrosecondsPerMillisecond = 1000.0;
constexpr std::uint8_t kOpaque = 0xFF;
constexpr int kRgbBytes = 3;
constexpr int kRgbaBytes = 4;
constexpr std::int64_t kShortestWait_us = 1000;

class BrowserHost : public PacedHost {
 public:
  BrowserHost() {
    TieClocks();
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, &BrowserHost::OnKeyDown);
  }

  BrowserHost(const BrowserHost&) = delete;
  BrowserHost& operator=(const BrowserHost&) = delete;

  ~BrowserHost() override { emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, nullptr); }

  bool KeystrokesMayArrive(const Pc&) override { return true; }

  void SpeakerChanged(const Pc& pc) override {
    PacedHost::SpeakerChanged(pc);
    zoomling_page_speaker_change(static_cast<double>(pc.now_us) / kMicrosecondsPerMillisecond, pc.speaker_hz);
  }

  // A rebuilt description file is written before the graphics start, the batch file before the
  // end: both reach the browser's storage.
  void ModeEntered(const Pc& pc) override {
    PacedHost::ModeEntered(pc);
    zoomling_page_persist_files();
  }

  void KeyRead(const Pc&, std::uint8_t) override {}

  int Finish(const Pc&, int exit_status) override {
    zoomling_page_persist_files();
    zoomling_page_program_ended(exit_status);
    return exit_status;
  }

 private:
  static EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void* host) {
    return static_cast<BrowserHost*>(host)->KeyDown(*event) ? EM_TRUE : EM_FALSE;
  }

  // Keys arrive while the game sleeps; they enter the buffer when it wakes, as the window
  // host's events do.
  bool KeyDown(const EmscriptenKeyboardEvent& event) {
    const PageKeyMeaning meaning = MeaningOfPageKey({.code = event.code,
                                                     .key = event.key,
                                                     .ctrl = event.ctrlKey != 0,
                                                     .alt = event.altKey != 0,
                                                     .meta = event.metaKey != 0});
    if (meaning.host_action == HostKeyAction::kToggleFullscreen) zoomling_page_toggle_fullscreen();
    arrived_.insert(arrived_.end(), meaning.keystrokes.begin(), meaning.keystrokes.end());
    return meaning.prevent_default;
  }

  void TieClocks() {
    zoomling_page_tie_clocks(static_cast<double>(pacer().wall_minus_virtual_us()) / kMicrosecondsPerMillisecond);
  }

  void ClocksRetied() override { TieClocks(); }

  // Keys arrive only while the page runs, which is while the game waits.
  void WaitForEvents(Pc& pc, std::int64_t wall_us, std::int64_t wake_wall_us) override {
    if (const auto look_wall_us = pads_.NextLookWall_us(wall_us, RefreshPeriod_us())) {
      wake_wall_us = std::min(wake_wall_us, *look_wall_us);
    }
    const double held_ms = zoomling_page_sleep(
        static_cast<double>(std::max<std::int64_t>(0, wake_wall_us - wall_us)) / kMicrosecondsPerMillisecond,
        static_cast<double>(pc.now_us) / kMicrosecondsPerMillisecond);
    if (held_ms > 0) HeldStill(static_cast<std::int64_t>(held_ms * kMicrosecondsPerMillisecond));
    TakeInEvents(pc, WallClock_us());
  }

  // Handing the thread to the browser and back costs more than a millisecond's lead.
  std::int64_t ShortestWait_us() const override { return kShortestWait_us; }

  std::int64_t RefreshPeriod_us() const override {
    return static_cast<std::int64_t>(zoomling_page_frame_period_ms() * kMicrosecondsPerMillisecond);
  }

  void TakeInEvents(Pc& pc, std::int64_t wall_us) {
    for (const Keystroke keystroke : arrived_) pc.EnterKeystroke(keystroke);
    arrived_.clear();
    for (const Keystroke keystroke : pads_.Keystrokes(!pc.video.graphics_mode, wall_us)) pc.EnterKeystroke(keystroke);
  }

  void Service(Pc& pc, std::int64_t wall_us) override {
    TakeInEvents(pc, wall_us);
    ShowIfDue(pc, wall_us, RefreshPeriod_us());
  }

  // Before and after a sleep every change goes to the page at once: the page puts what has come
  // on the canvas at its next animation frame, so that changes a few milliseconds apart share one
  // frame of the browser's rather than taking one each, a refresh apart. A game computing without
  // a pause is shown once a refresh.
  void PresentIfDue(Pc& pc, std::int64_t wall_us) override { ShowIfDue(pc, wall_us, 0); }

  void ShowIfDue(Pc& pc, std::int64_t wall_us, std::int64_t refresh_period_us) {
    const std::optional<PresentStep> step = schedule().Due(pc, pacer(), wall_us, refresh_period_us);
    if (step && step->compose) ShowPicture(pc, step->shown_us);
  }

  void ShowPicture(Pc& pc, std::uint64_t shown_us) {
    MirrorText(pc);
    if (pc.video.graphics_mode) {
      // A palette fade moves a colour or two: only the rows that show one of them change.
      const PixelColors colors = PixelColorsOf(pc.video);
      std::array<bool, std::tuple_size_v<PixelColors>> recoloured{};
      bool any_recoloured = false;
      for (std::size_t number = 0; number < colors.size(); ++number) {
        recoloured[number] = colors[number] != shown_colors_[number];
        any_recoloured = any_recoloured || recoloured[number];
      }
      shown_colors_ = colors;
      ShowChangedRows(
          pc.video.mode.width, pc.video.mode.height, pc.video.pixels, 1, &pc.video.changed_rows,
          [&](const std::uint8_t* row, std::size_t row_bytes) {
            return any_recoloured &&
                   std::any_of(row, row + row_bytes, [&](std::uint8_t number) { return recoloured[number]; });
          },
          [&colors](const std::uint8_t* pixel) { return colors[*pixel]; });
      return;
    }
    const RgbImage& image = text_picture_.At(pc, shown_us);
    ShowChangedRows(
        image.width, image.height, image.rgb, kRgbBytes, nullptr,
        [](const std::uint8_t*, std::size_t) { return false; },
        [](const std::uint8_t* pixel) {
          return std::uint32_t{pixel[0]} << 16 | std::uint32_t{pixel[1]} << 8 | pixel[2];
        });
  }

  // A screen reader reads the text screens (the help, the description check, the goodbye) from
  // the page's copy of them; a graphics screen has none.
  void MirrorText(const Pc& pc) {
    std::string text = pc.video.graphics_mode ? std::string() : TextOfScreen(pc.text);
    if (text == mirrored_text_) return;
    mirrored_text_ = std::move(text);
    zoomling_page_show_text(mirrored_text_.c_str());
  }

  // Most frames of the game move two small figures: only the rows that changed since the last
  // picture are turned into the canvas's pixels, and each run of them is put on it by itself.
  // drawn_rows, where given, marks the rows drawn into since the last picture (the frame buffer's
  // marks, cleared as they are taken): the others are as shown and need no comparing, unless
  // recoloured(row, row_bytes) says a colour they show has changed.
  template <typename Recoloured, typename ColorOf>
  void ShowChangedRows(int width, int height, const std::vector<std::uint8_t>& source, int bytes_per_pixel,
                       std::vector<std::uint8_t>* drawn_rows, const Recoloured& recoloured, const ColorOf& color_of) {
    const auto row_bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytes_per_pixel);
    const std::size_t pixel_count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (width <= 0 || height <= 0 || source.size() != pixel_count * static_cast<std::size_t>(bytes_per_pixel)) return;
    bool whole = false;
    if (width != shown_width_ || height != shown_height_ || shown_source_.size() != source.size()) {
      whole = true;
      shown_width_ = width;
      shown_height_ = height;
      shown_source_.assign(source.size(), 0);
      rgba_.assign(pixel_count * kRgbaBytes, kOpaque);
    }
    if (drawn_rows != nullptr && drawn_rows->size() != static_cast<std::size_t>(height)) drawn_rows = nullptr;
    int run_start = -1;
    for (int row = 0; row <= height; ++row) {
      const std::size_t begin = static_cast<std::size_t>(row) * row_bytes;
      bool changed = false;
      if (row < height) {
        const auto at = static_cast<std::size_t>(row);
        const bool drawn_into = whole || drawn_rows == nullptr || (*drawn_rows)[at] != 0;
        if (drawn_rows != nullptr) (*drawn_rows)[at] = 0;
        changed =
            (drawn_into && (whole || !std::equal(&source[begin], &source[begin] + row_bytes, &shown_source_[begin]))) ||
            recoloured(&source[begin], row_bytes);
      }
      if (!changed) {
        if (run_start >= 0) zoomling_page_show_picture(rgba_.data(), width, height, run_start, row - run_start);
        run_start = -1;
        continue;
      }
      std::copy_n(&source[begin], row_bytes, &shown_source_[begin]);
      std::uint8_t* target = &rgba_[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) * kRgbaBytes];
      for (std::size_t at = begin; at < begin + row_bytes; at += static_cast<std::size_t>(bytes_per_pixel)) {
        const std::uint32_t color = color_of(&source[at]);
        *target++ = static_cast<std::uint8_t>(color >> 16);
        *target++ = static_cast<std::uint8_t>(color >> 8);
        *target++ = static_cast<std::uint8_t>(color);
        *target++ = kOpaque;
      }
      if (run_start < 0) run_start = row;
    }
  }

  TextPicture text_picture_;
  std::string mirrored_text_;
  std::vector<Keystroke> arrived_;
  BrowserPads pads_;
  PixelColors shown_colors_{};
  int shown_width_ = 0;
  int shown_height_ = 0;
  std::vector<std::uint8_t> shown_source_;  // what the canvas shows: colour numbers or RGB
  std::vector<std::uint8_t> rgba_;          // the canvas's pixels
};

}  // namespace

std::unique_ptr<Host> MakeBrowserHost() { return std::make_unique<BrowserHost>(); }

}  // namespace zoomling
