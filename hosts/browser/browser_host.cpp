#include "hosts/browser/browser_host.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/terminal_text.h"
#include "hosts/browser/browser_keys.h"
#include "hosts/browser/browser_pads.h"
#include "hosts/browser/browser_page.h"
#include "hosts/input/held_thrusters.h"
#include "hosts/menu/menu_picture.h"
#include "hosts/menu/settings_menu.h"
#include "hosts/menu/sound_cue.h"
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
// The menu looks for the player's keys, pads and touches this often.
constexpr double kMenuWait_ms = 20;
constexpr int kFullVolumePercent = 100;

// The machine the page's settings panel chose, for the host to take at its next wake.
std::optional<Machine>& MachineChosenInPanel() {
  static std::optional<Machine> machine;
  return machine;
}

std::string_view OnOrOff(bool on) { return on ? "1" : "0"; }

// Esc twice within this stops watching a replay, as in the window.
constexpr std::uint64_t kStopWatchingInterval_us = kMicrosecondsPerSecond;
constexpr std::uint8_t kEscape = 27;

// The session of this instance of the program, kept after it ends so that it can still be
// shared.
struct KeptSession {
  SessionLog log;
};

KeptSession& Session() {
  static KeptSession session;
  return session;
}

void ShareSession() {
  const std::string packed = Session().log.Packed();
  std::string text;
  try {
    text = ScriptText(UnpackRecording(packed));
  } catch (const LinkError& refused) {
    // A command line that no recording holds (an empty word, a blank in one, more than DOS allows).
    zoomling_page_share_refused(refused.what());
    return;
  }
  zoomling_page_shared(LinkOfPacked(packed).c_str(), text.c_str());
}

class BrowserHost : public PacedHost {
 public:
  explicit BrowserHost(BrowserHostSettings settings)
      : replaying_(settings.replay.has_value() && !settings.replay->commands.empty()),
        player_(std::move(settings.replay).value_or(Script{}), "page",
                [this](Pc& pc, Keystroke keystroke) { Deliver(pc, keystroke); }) {
    const std::vector<std::string>& command_line = settings.pc.arguments;
    Session() = {.log = SessionLog(settings.pc.start_time_of_day_us, settings.pc.machine,
                                   std::vector<std::string>(command_line.begin() + (command_line.empty() ? 0 : 1),
                                                            command_line.end()))};
    if (!settings.trace_path.empty() && !trace_.Create(settings.trace_path)) {
      SayOnStderr("page: no trace: ", ForTerminal(trace_.error()));
    }
    zoomling_page_replaying(replaying_ ? 1 : 0);
    TieClocks();
    ReadPlayerSettings();
    pads_.UseBindings(&menu_settings_.pad);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, &BrowserHost::OnKeyDown);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, &BrowserHost::OnKeyUp);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &BrowserHost::OnBlur);
  }

  BrowserHost(const BrowserHost&) = delete;
  BrowserHost& operator=(const BrowserHost&) = delete;

  ~BrowserHost() override {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
  }

  void AdvanceTo(Pc& pc) override {
    if (replaying_ && pc.now_us >= player_.next_time_us()) PlayReplay(pc);
    PacedHost::AdvanceTo(pc);
  }

  bool KeystrokesMayArrive(const Pc&) override { return true; }

  void SpeakerChanged(const Pc& pc) override {
    PacedHost::SpeakerChanged(pc);
    if (trace_.active()) trace_.SpeakerChanged(pc);
    zoomling_page_speaker_change(static_cast<double>(pc.now_us) / kMicrosecondsPerMillisecond, pc.speaker_hz);
    // The page draws it only while the player has it on (in the menu or the page's panel).
    zoomling_page_sound_cue(static_cast<double>(pc.now_us) / kMicrosecondsPerMillisecond, CueLevelOf(pc.speaker_hz));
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
    return static_cast<BrowserHost*>(host)->TakeKeyDown(*event) ? EM_TRUE : EM_FALSE;
  }

  // A straight thruster's key let go: the other held one's thruster fires at once.
  static EM_BOOL OnKeyUp(int, const EmscriptenKeyboardEvent* event, void* host) {
    auto& self = *static_cast<BrowserHost*>(host);
    const KeyDown key = KeyDownOfPageKey(PageKeyOf(*event));
    if (const std::optional<Keystroke> keystroke = self.held_thrusters_.Release(NameOfKey(key), WallClock_us())) {
      self.arrived_.push_back(*keystroke);
    }
    return EM_FALSE;
  }

  // The page lost the keyboard: the keys it saw held are let go, firing nothing.
  static EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* host) {
    static_cast<BrowserHost*>(host)->held_thrusters_.Clear();
    return EM_FALSE;
  }

  static PageKeyEvent PageKeyOf(const EmscriptenKeyboardEvent& event) {
    return {.code = event.code,
            .key = event.key,
            .ctrl = event.ctrlKey != 0,
            .alt = event.altKey != 0,
            .meta = event.metaKey != 0};
  }

  // Keys arrive while the game sleeps; they enter the buffer when it wakes, as the window
  // host's events do.
  bool TakeKeyDown(const EmscriptenKeyboardEvent& event) {
    const PageKeyEvent key = PageKeyOf(event);
    if (menu_open_) {
      // The browser's shortcuts stay the browser's while the menu is open too.
      if (key.meta || key.ctrl != key.alt) return false;
      menu_keys_.push_back({KeyDownOfPageKey(key), event.repeat != 0});
      return true;
    }
    const PageKeyMeaning meaning = MeaningOfPageKey(key, menu_settings_.keys);
    if (meaning.host_action == HostKeyAction::kToggleFullscreen) zoomling_page_toggle_fullscreen();
    if (meaning.host_action == HostKeyAction::kShare) ShareSession();
    if (meaning.host_action == HostKeyAction::kMenu) {
      menu_requested_ = true;
      zoomling_page_wake();
    }
    // Two straight thrusters' keys held together fire the diagonal between them, and repeat as a
    // pad's direction does, in place of the keys' own repeats.
    if (const PadDirection thruster = meaning.action ? DirectionOfAction(*meaning.action) : PadDirection::kNone;
        IsStraight(thruster)) {
      if (event.repeat != 0) return true;
      if (const auto keystroke = held_thrusters_.Press(NameOfKey(KeyDownOfPageKey(key)), thruster, WallClock_us())) {
        arrived_.push_back(*keystroke);
      }
      return true;
    }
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
    if (const auto repeat_wall_us = held_thrusters_.next_repeat_us())
      wake_wall_us = std::min(wake_wall_us, *repeat_wall_us);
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
    std::vector<Keystroke> keystrokes = std::exchange(arrived_, {});
    if (const std::optional<Keystroke> keystroke = held_thrusters_.Repeat(wall_us)) keystrokes.push_back(*keystroke);
    for (const Keystroke keystroke : pads_.Keystrokes(!pc.video.graphics_mode, wall_us))
      keystrokes.push_back(keystroke);
    for (const Keystroke keystroke : keystrokes) TakeKeystroke(pc, keystroke);
    // A replay keeps the machine it was recorded on, as in the window: meanwhile no menu.
    const std::optional<Machine> machine = std::exchange(MachineChosenInPanel(), std::nullopt);
    const bool menu_requested = pads_.TakeMenuRequest() || std::exchange(menu_requested_, false);
    if (replaying_) return;
    if (machine) SwitchMachine(pc, *machine);
    if (menu_requested) RunMenu(pc);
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
    SessionLog& session = Session().log;
    session.AddKeystroke(pc.now_us, keystroke);
    if (session.full() && !said_session_full_) {
      said_session_full_ = true;
      SayOnStderr("page: the session is longer than a day of play; sharing takes it up to here");
    }
  }

  // The settings the page keeps for the player: the menu starts from them.
  void ReadPlayerSettings() {
    char* text = zoomling_page_player_settings();
    std::string_view rest(text);
    menu_settings_.keys.Reset();
    menu_settings_.pad.Reset();
    std::string key_map;
    while (!rest.empty()) {
      const std::size_t end = std::min(rest.find('\n'), rest.size());
      const std::string_view line = rest.substr(0, end);
      rest.remove_prefix(std::min(end + 1, rest.size()));
      const std::size_t space = std::min(line.find(' '), line.size());
      const std::string_view name = line.substr(0, space);
      const std::string_view value = line.substr(std::min(space + 1, line.size()));
      if (name == "volume") {
        menu_settings_.volume_percent = std::clamp(std::atoi(std::string(value).c_str()), 0, kFullVolumePercent);
      } else if (name == "fullscreen") {
        menu_settings_.fullscreen = value == "1";
      } else if (name == "sound_cues") {
        menu_settings_.sound_cues = value == "1";
      } else if (name == "adapter") {
        if (const std::optional<Adapter> adapter = ParseAdapterName(value)) menu_settings_.adapter = *adapter;
      } else {
        key_map.append(line).append("\n");
      }
    }
    std::free(text);
    ReadKeyMapText(key_map, menu_settings_.keys, menu_settings_.pad);
  }

  // The machine from now on, as a script's machine line would change it.
  void SwitchMachine(Pc& pc, Machine machine) {
    if (machine != pc.settings.machine) Session().log.AddMachine(pc.now_us, machine);
    pc.SwitchMachine(machine);
    menu_settings_.machine = machine;
    Tell("machine", MachineName(machine));
  }

  static void Tell(std::string_view name, std::string_view value) {
    zoomling_page_setting_changed(std::string(name).c_str(), std::string(value).c_str());
  }

  // The menu holds the machine still while it is open: it runs inside one step of virtual time,
  // silent (the page holds its sound), and the game sees nothing of it but what the player changed.
  void RunMenu(Pc& pc) {
    ReadPlayerSettings();
    menu_settings_.machine = pc.settings.machine;
    const RgbImage picture = ComposeScreen(pc, PictureSchedule::ShownTime_us(pc, pacer(), WallClock_us()));
    SettingsMenu menu(menu_settings_);
    held_thrusters_.Clear();
    pads_.UseBindings(nullptr);
    menu_open_ = true;
    bool open = true;
    while (open) {
      ShowMenu(MenuPicture(picture, menu.Lines()));
      zoomling_page_sleep(kMenuWait_ms, static_cast<double>(pc.now_us) / kMicrosecondsPerMillisecond);
      for (const MenuEffect effect : MenuEffects(menu)) open = open && Apply(pc, menu, effect);
    }
    CloseMenu();
    RetieClocks(pc.now_us);
  }

  void CloseMenu() {
    menu_open_ = false;
    menu_keys_.clear();
    pads_.UseBindings(&menu_settings_.pad);
    zoomling_page_close_menu();
  }

  // What the keys, pads and touches did in the menu since it last looked.
  std::vector<MenuEffect> MenuEffects(SettingsMenu& menu) {
    std::vector<MenuEffect> effects;
    for (const MenuKey& key : std::exchange(menu_keys_, {}))
      effects.push_back(MenuEffectOfKey(menu, key.key, key.repeat));
    const std::vector<Keystroke> keystrokes = pads_.Keystrokes(false, WallClock_us());
    if (pads_.TakeMenuRequest()) effects.push_back(MenuEffect::kClosed);
    if (menu.waiting_for_key()) {
      if (!pads_.pressed_buttons().empty()) effects.push_back(menu.TakeButton(pads_.pressed_buttons().front()));
      return effects;
    }
    for (const Keystroke keystroke : keystrokes) effects.push_back(MenuEffectOfKeystroke(menu, keystroke));
    return effects;
  }

  // Carries out what the menu changed; false once the menu is to close.
  bool Apply(Pc& pc, const SettingsMenu& menu, MenuEffect effect) {
    const MenuSettings& chosen = menu.settings();
    switch (effect) {
      case MenuEffect::kNone:
      case MenuEffect::kLook:
        return true;
      case MenuEffect::kClosed:
        return false;
      case MenuEffect::kMachine:
        SwitchMachine(pc, chosen.machine);
        break;
      case MenuEffect::kAdapter:
        Tell("adapter", AdapterName(chosen.adapter));
        break;
      case MenuEffect::kVolume:
        Tell("volume", std::to_string(chosen.volume_percent));
        break;
      case MenuEffect::kFullscreen:
        Tell("fullscreen", OnOrOff(chosen.fullscreen));
        break;
      case MenuEffect::kSoundCues:
        Tell("sound_cues", OnOrOff(chosen.sound_cues));
        break;
      case MenuEffect::kKeys:
        Tell("key_map", KeyMapText(chosen.keys, chosen.pad));
        break;
      case MenuEffect::kShare:
        // The menu closes, so that the message of what was shared shows.
        menu_settings_ = chosen;
        ShareSession();
        return false;
      case MenuEffect::kRestart:
      case MenuEffect::kQuit:
        menu_settings_ = chosen;
        CloseMenu();
        if (effect == MenuEffect::kRestart) zoomling_page_restart();
        throw ProgramExit{0};
    }
    menu_settings_ = chosen;
    return true;
  }

  void ShowMenu(const RgbImage& image) {
    constexpr auto kRgb = static_cast<std::size_t>(kRgbBytes);
    constexpr auto kRgba = static_cast<std::size_t>(kRgbaBytes);
    menu_rgba_.assign(image.rgb.size() / kRgb * kRgba, kOpaque);
    for (std::size_t pixel = 0; pixel * kRgb < image.rgb.size(); ++pixel) {
      std::copy_n(&image.rgb[pixel * kRgb], kRgb, &menu_rgba_[pixel * kRgba]);
    }
    zoomling_page_show_menu(menu_rgba_.data(), image.width, image.height);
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

  struct MenuKey {
    KeyDown key;
    bool repeat = false;
  };

  bool replaying_ = false;
  ScriptPlayer player_;
  std::optional<std::uint64_t> last_escape_us_;
  bool said_session_full_ = false;
  EventTrace trace_;
  MenuSettings menu_settings_;
  bool menu_requested_ = false;
  bool menu_open_ = false;
  std::vector<MenuKey> menu_keys_;
  std::vector<std::uint8_t> menu_rgba_;
  TextPicture text_picture_;
  std::string mirrored_text_;
  std::vector<Keystroke> arrived_;
  BrowserPads pads_;
  HeldThrusters held_thrusters_;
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

// The page's settings panel chose a machine (by its name: 286, 386, 486, pentium).
extern "C" EMSCRIPTEN_KEEPALIVE void zoomling_choose_machine(const char* name) {
  if (const std::optional<zoomling::Machine> machine = zoomling::ParseMachineName(name)) {
    zoomling::MachineChosenInPanel() = machine;
  }
}

// The page's share buttons: the session of the game playing, or of the one that ended last.
extern "C" EMSCRIPTEN_KEEPALIVE void zoomling_share() { zoomling::ShareSession(); }
