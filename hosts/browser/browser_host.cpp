#include "hosts/browser/browser_host.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "hosts/browser/browser_keys.h"
#include "hosts/browser/browser_page.h"
#include "hosts/common/paced_host.h"
#include "hosts/common/picture_schedule.h"
#include "shell/platform/pc.h"
#include "shell/platform/screen_image.h"

namespace zoomling {
namespace {

constexpr double kMicrosecondsPerMillisecond = 1000.0;
constexpr std::uint8_t kOpaque = 0xFF;
constexpr int kRgbBytes = 3;
constexpr int kRgbaBytes = 4;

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
    zoomling_page_speaker_change(static_cast<double>(pc.now_us) / kMicrosecondsPerMillisecond, pc.speaker_hz);
  }

  // A rebuilt description file is written before the graphics start, the batch file before the
  // end: both reach the browser's storage.
  void ModeEntered(const Pc& pc) override {
    PacedHost::ModeEntered(pc);
    zoomling_page_persist_files();
  }

  void KeyRead(const Pc&, std::uint8_t) override {}

  void Finish(const Pc&, int exit_status) override {
    zoomling_page_persist_files();
    zoomling_page_program_ended(exit_status);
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
  void WaitForEvents(Pc&, std::int64_t wall_us, std::int64_t wake_wall_us) override {
    zoomling_page_sleep(static_cast<double>(std::max<std::int64_t>(0, wake_wall_us - wall_us)) /
                        kMicrosecondsPerMillisecond);
  }

  std::int64_t RefreshPeriod_us() const override {
    return static_cast<std::int64_t>(zoomling_page_frame_period_ms() * kMicrosecondsPerMillisecond);
  }

  void Service(Pc& pc, std::int64_t wall_us, bool game_waiting) override {
    for (const Keystroke keystroke : arrived_) pc.EnterKeystroke(keystroke);
    arrived_.clear();
    const std::optional<PresentStep> step = PictureDue(pc, wall_us, game_waiting);
    if (step && step->compose) ShowPicture(pc, step->shown_us);
  }

  void ShowPicture(Pc& pc, std::uint64_t shown_us) {
    if (pc.video.graphics_mode) {
      const PixelColors colors = PixelColorsOf(pc.video);
      const std::vector<std::uint8_t>& pixels = pc.video.pixels;
      rgba_.resize(pixels.size() * kRgbaBytes);
      for (std::size_t pixel = 0; pixel < pixels.size(); ++pixel) {
        const std::uint32_t color = colors[pixels[pixel]];
        std::uint8_t* target = &rgba_[pixel * kRgbaBytes];
        target[0] = static_cast<std::uint8_t>(color >> 16);
        target[1] = static_cast<std::uint8_t>(color >> 8);
        target[2] = static_cast<std::uint8_t>(color);
        target[3] = kOpaque;
      }
      zoomling_page_show_picture(rgba_.data(), pc.video.mode.width, pc.video.mode.height);
      return;
    }
    const RgbImage& image = text_picture_.At(pc, shown_us);
    const std::size_t pixel_count = image.rgb.size() / kRgbBytes;
    rgba_.resize(pixel_count * kRgbaBytes);
    for (std::size_t pixel = 0; pixel < pixel_count; ++pixel) {
      std::copy_n(&image.rgb[pixel * kRgbBytes], kRgbBytes, &rgba_[pixel * kRgbaBytes]);
      rgba_[pixel * kRgbaBytes + kRgbBytes] = kOpaque;
    }
    zoomling_page_show_picture(rgba_.data(), image.width, image.height);
  }

  TextPicture text_picture_;
  std::vector<Keystroke> arrived_;
  std::vector<std::uint8_t> rgba_;
};

}  // namespace

std::unique_ptr<Host> MakeBrowserHost() { return std::make_unique<BrowserHost>(); }

}  // namespace zoomling
