#include "hosts/browser/browser_host.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/terminal_text.h"
#include "hosts/browser/browser_keys.h"
#include "hosts/browser/browser_pads.h"
#include "hosts/browser/browser_page.h"
#include "hosts/pacing/paced_host.h"
#include "hosts/pacing/picture_schedule.h"
#include "hosts/script/event_trace.h"
#include "hosts/script/recording_link.h"
#include "hosts/script/script_player.h"
#include "shell/platform/pc.h"
#include "shell/platform/program_exit.h"
#include "shell/platform/screen_image.h"
#include "shell/platform/time_units.h"

namespace zoomling {
namespace {

constexpr double kMicrosecondsPerMillisecond = 1000.0;
constexpr std::uint8_t kOpaque = 0xFF;
constexpr int kRgbBytes = 3;
constexpr int kRgbaBytes = 4;
constexpr std::int64_t kShortestWait_us = 1000;
// Esc twice within this stops watching a replay, as in the window.
constexpr std::uint64_t kStopWatchingInterval_us = kMicrosecondsPerSecond;
constexpr std::uint8_t kEscape = 27;

// The session of this instance of the program, kept after it ends so that it can still be shared.
SessionLog& Session() {
  static SessionLog session;
  return session;
}

void ShareSession() {
  const std::string packed = Session().Packed();
  zoomling_page_shared(LinkOfPacked(packed).c_str(), ScriptText(UnpackRecording(packed)).c_str());
}

class BrowserHost : public PacedHost {
 public:
  explicit BrowserHost(BrowserHostSettings settings)
      : replaying_(settings.replay.has_value() && !settings.replay->commands.empty()),
        player_(std::move(settings.replay).value_or(Script{}), "page",
                [this](Pc& pc, Keystroke keystroke) { Deliver(pc, keystroke); }) {
    const std::vector<std::string>& command_line = settings.pc.arguments;
    Session() =
        SessionLog(settings.pc.start_time_of_day_us, settings.pc.machine,
                   std::vector<std::string>(command_line.begin() + (command_line.empty() ? 0 : 1), command_line.end()));
    if (!settings.trace_path.empty() && !trace_.Create(settings.trace_path)) {
      SayOnStderr("page: no trace: ", ForTerminal(trace_.error()));
    }
    zoomling_page_replaying(replaying_ ? 1 : 0);
    TieClocks();
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, &BrowserHost::OnKeyDown);
  }

  BrowserHost(const BrowserHost&) = delete;
  BrowserHost& operator=(const BrowserHost&) = delete;

  ~BrowserHost() override { emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, nullptr); }

  void AdvanceTo(Pc& pc) override {
    if (replaying_ && pc.now_us >= player_.next_time_us()) PlayReplay(pc);
    PacedHost::AdvanceTo(pc);
  }

  bool KeystrokesMayArrive(const Pc&) override { return true; }

  void SpeakerChanged(const Pc& pc) override {
    PacedHost::SpeakerChanged(pc);
    if (trace_.active()) trace_.SpeakerChanged(pc);
    zoomling_page_speaker_change(static_cast<double>(pc.now_us) / kMicrosecondsPerMillisecond, pc.speaker_hz);
  }

  // A rebuilt description file is written before the graphics start, the batch file before the
  // end: both reach the browser's storage.
  void ModeEntered(const Pc& pc) override {
    if (trace_.active()) trace_.ModeEntered(pc);
    PacedHost::ModeEntered(pc);
    zoomling_page_persist_files();
  }

  void KeyRead(const Pc& pc, std::uint8_t code) override {
    if (trace_.active()) trace_.KeyRead(pc, code);
  }

  int Finish(const Pc& pc, int exit_status) override {
    if (trace_.active() && !trace_.Exit(pc, exit_status)) {
      SayOnStderr("page: cannot write the trace: ", ForTerminal(trace_.error()));
    }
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
    if (meaning.host_action == HostKeyAction::kShare) ShareSession();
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

  void Service(Pc& pc, std::int64_t wall_us) override {
    TakeInEvents(pc, wall_us);
    PresentIfDue(pc, wall_us);
  }

  void TakeInEvents(Pc& pc, std::int64_t wall_us) {
    std::vector<Keystroke> keystrokes;
    keystrokes.swap(arrived_);
    const std::vector<Keystroke> pad_keystrokes = pads_.Keystrokes(!pc.video.graphics_mode, wall_us);
    keystrokes.insert(keystrokes.end(), pad_keystrokes.begin(), pad_keystrokes.end());
    for (const Keystroke keystroke : keystrokes) TakeKeystroke(pc, keystroke);
  }

  // While a replay plays, Esc twice stops watching and any other key, pad button or touch takes
  // over from there: that key is the player's first.
  void TakeKeystroke(Pc& pc, Keystroke keystroke) {
    if (replaying_ && keystroke.code == kEscape && !keystroke.extended) {
      // Timed on the virtual clock: the same two presses always give the same answer.
      if (last_escape_us_ && pc.now_us - *last_escape_us_ <= kStopWatchingInterval_us) throw ProgramExit{0};
      last_escape_us_ = pc.now_us;
      return;
    }
    if (replaying_) StopReplaying();
    Deliver(pc, keystroke);
  }

  // The recorded keystrokes that are due; once they are used up, the player has the keys.
  void PlayReplay(Pc& pc) {
    player_.PlayUntil(pc, pc.now_us);
    if (player_.used_up()) StopReplaying();
  }

  void StopReplaying() {
    replaying_ = false;
    zoomling_page_replaying(0);
  }

  void Deliver(Pc& pc, Keystroke keystroke) {
    pc.EnterKeystroke(keystroke);
    SessionLog& session = Session();
    session.AddKeystroke(pc.now_us, keystroke);
    if (session.full() && !said_session_full_) {
      said_session_full_ = true;
      SayOnStderr("page: the session is longer than a day of play; sharing takes it up to here");
    }
  }

  void PresentIfDue(Pc& pc, std::int64_t wall_us) override {
    const std::optional<PresentStep> step = PictureDue(pc, wall_us);
    if (step && step->compose) ShowPicture(pc, step->shown_us);
  }

  void ShowPicture(Pc& pc, std::uint64_t shown_us) {
    MirrorText(pc);
    if (pc.video.graphics_mode) {
      const PixelColors colors = PixelColorsOf(pc.video);
      const bool whole = colors != shown_colors_;
      shown_colors_ = colors;
      ShowChangedRows(pc.video.mode.width, pc.video.mode.height, pc.video.pixels, 1, whole,
                      [&colors](const std::uint8_t* pixel) { return colors[*pixel]; });
      return;
    }
    const RgbImage& image = text_picture_.At(pc, shown_us);
    ShowChangedRows(image.width, image.height, image.rgb, kRgbBytes, false, [](const std::uint8_t* pixel) {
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
  template <typename ColorOf>
  void ShowChangedRows(int width, int height, const std::vector<std::uint8_t>& source, int bytes_per_pixel, bool whole,
                       const ColorOf& color_of) {
    const auto row_bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytes_per_pixel);
    const std::size_t pixel_count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (width <= 0 || height <= 0 || source.size() != pixel_count * static_cast<std::size_t>(bytes_per_pixel)) return;
    if (width != shown_width_ || height != shown_height_ || shown_source_.size() != source.size()) {
      whole = true;
      shown_width_ = width;
      shown_height_ = height;
      shown_source_.assign(source.size(), 0);
      rgba_.assign(pixel_count * kRgbaBytes, kOpaque);
    }
    int run_start = -1;
    for (int row = 0; row <= height; ++row) {
      const std::size_t begin = static_cast<std::size_t>(row) * row_bytes;
      const bool changed =
          row < height && (whole || !std::equal(&source[begin], &source[begin] + row_bytes, &shown_source_[begin]));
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

  bool replaying_ = false;
  ScriptPlayer player_;
  std::optional<std::uint64_t> last_escape_us_;
  bool said_session_full_ = false;
  EventTrace trace_;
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

std::unique_ptr<Host> MakeBrowserHost(BrowserHostSettings settings) {
  return std::make_unique<BrowserHost>(std::move(settings));
}

}  // namespace zoomling

// The page's share button: the session of the game playing, or of the one that ended last.
extern "C" EMSCRIPTEN_KEEPALIVE void zoomling_share() { zoomling::ShareSession(); }
