#include "hosts/window/window_host.h"

#include <poll.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include "base/png/png_file.h"
#include "base/terminal_text.h"
#include "hosts/input/held_thrusters.h"
#include "hosts/input/key_names.h"
#include "hosts/menu/menu_picture.h"
#include "hosts/menu/settings_menu.h"
#include "hosts/menu/sound_cue.h"
#include "hosts/pacing/paced_host.h"
#include "hosts/pacing/picture_schedule.h"
#include "hosts/script/event_trace.h"
#include "hosts/script/recording_link.h"
#include "hosts/script/script_player.h"
#include "hosts/window/sdl_library.h"
#include "hosts/window/settings_file.h"
#include "hosts/window/window_audio.h"
#include "hosts/window/window_display.h"
#include "hosts/window/window_display_loss.h"
#include "hosts/window/window_gamepad.h"
#include "hosts/window/window_key_map.h"
#include "hosts/window/window_screenshot.h"
#include "hosts/window/window_session_record.h"
#include "shell/platform/pc.h"
#include "shell/platform/program_exit.h"
#include "shell/platform/screen_image.h"
#include "shell/platform/time_units.h"

namespace zoomling {
namespace {

constexpr double kFullVolumePercent = 100.0;
// Esc twice within this stops watching a replay.
constexpr std::uint64_t kStopWatchingInterval_us = kMicrosecondsPerSecond;
// The host's message (what F9 did) shows this long.
constexpr std::uint64_t kMessageShown_us = 4 * kMicrosecondsPerSecond;
// While a pad is plugged in, a sleeping host still reads the pads this often.
constexpr std::int64_t kPadReadInterval_us = 5000;
constexpr std::uint8_t kEscape = 27;
constexpr char kReplayTitle[] = "Zoomling (replay: Esc twice stops it)";
constexpr char kTitle[] = "Zoomling";
// The menu waits for its events this long at most, so that a lost window is still noticed.
constexpr int kMenuWait_ms = 100;

class WindowHost : public PacedHost {
 public:
  WindowHost(const WindowHostSettings& settings, std::unique_ptr<WindowDisplay> display,
             std::unique_ptr<WindowAudio> audio, std::unique_ptr<WindowGamepads> gamepads,
             std::unique_ptr<SessionRecord> record, std::unique_ptr<EventTrace> trace, std::optional<Script> replay,
             SessionLog session, std::filesystem::path screenshot_folder)
      : menu_settings_{.machine = settings.machine,
                       .adapter = settings.adapter,
                       .volume_percent = settings.volume_percent,
                       .fullscreen = settings.fullscreen,
                       .sound_cues = settings.sound_cues,
                       .keys = settings.key_bindings,
                       .pad = settings.pad_bindings},
        settings_file_(settings.settings_file),
        audio_observer_(settings.audio_observer),
        display_(std::move(display)),
        audio_(std::move(audio)),
        gamepads_(std::move(gamepads)),
        record_(std::move(record)),
        trace_(std::move(trace)),
        session_(std::move(session)),
        // A replay with nothing in it is used up from the start: the player has the keyboard.
        replaying_(replay.has_value() && !replay->commands.empty()),
        player_(std::move(replay).value_or(Script{}), "window",
                [this](Pc& pc, Keystroke keystroke) { Deliver(pc, keystroke); }),
        screenshot_folder_(std::move(screenshot_folder)) {
    if (replaying_) display_->SetTitle(kReplayTitle);
    if (menu_settings_.sound_cues) display_->SetSoundCue(true);
    if (audio_) audio_->Play(pacer().wall_minus_virtual_us());
    if (gamepads_) gamepads_->UseBindings(&menu_settings_.pad);
  }

  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  ~WindowHost() override {
    if (host_with_display == this) host_with_display = nullptr;
    record_.reset();
    gamepads_.reset();
    audio_.reset();
    display_.reset();
    SDL_Quit();
  }

  void AdvanceTo(Pc& pc) override {
    pc_ = &pc;
    if (pc.now_us >= player_.next_time_us()) PlayReplay(pc);
    if (audio_) audio_->Advance(pc.now_us);
    PacedHost::AdvanceTo(pc);
  }

  bool KeystrokesMayArrive(const Pc&) override { return true; }

  void SpeakerChanged(const Pc& pc) override {
    PacedHost::SpeakerChanged(pc);
    if (trace_) trace_->SpeakerChanged(pc);
    if (audio_) audio_->Change(pc.now_us, pc.speaker_hz);
    if (menu_settings_.sound_cues) display_->ShowCueLevel(CueLevelOf(pc.speaker_hz));
  }

  void ModeEntered(const Pc& pc) override {
    if (trace_) trace_->ModeEntered(pc);
    PacedHost::ModeEntered(pc);
  }

  void KeyRead(const Pc& pc, std::uint8_t code) override {
    if (trace_) trace_->KeyRead(pc, code);
  }

  int Finish(const Pc& pc, int exit_status) override {
    bool output_lost = player_.output_lost();
    if (!FinishTrace(pc, exit_status)) output_lost = true;
    if (!FinishRecording()) output_lost = true;
    gamepads_.reset();
    audio_.reset();
    display_.reset();
    return output_lost ? kOutputLostStatus : exit_status;
  }

  // The host whose recording and trace a lost display finishes.
  static WindowHost* host_with_display;

  // What a lost display leaves: the trace and the recording, each whole or with a line saying why.
  void FinishOnDisplayLoss() {
    if (pc_ != nullptr) FinishTrace(*pc_, kDisplayLostStatus);
    FinishRecording();
  }

  // False when the trace could not be put in place.
  bool FinishTrace(const Pc& pc, int exit_status) {
    if (!trace_) return true;
    const bool finished = trace_->Exit(pc, exit_status);
    if (!finished) {
      SayOnStderr("window: cannot write the trace (ZOOMLING_TRACE): ", ForTerminal(trace_->error()));
    }
    trace_.reset();
    return finished;
  }

  // False when the recording could not be put in place.
  bool FinishRecording() {
    if (!record_) return true;
    if (quit_time_us_) record_->AddQuit(*quit_time_us_);
    std::string error;
    const bool finished = record_->Finish(error);
    if (!finished) SayOnStderr("window: ZOOMLING_RECORD: ", ForTerminal(error));
    record_.reset();
    return finished;
  }

 private:
  // The recorded keystrokes that are due; once they are used up, the real keyboard takes over.
  void PlayReplay(Pc& pc) {
    try {
      player_.PlayUntil(pc, pc.now_us);
    } catch (const ProgramExit& exit) {
      quit_time_us_ = exit.at_us.value_or(pc.now_us);
      throw;
    }
    if (replaying_ && player_.used_up()) {
      replaying_ = false;
      display_->SetTitle(kTitle);
    }
  }

  void ClocksRetied() override {
    if (audio_) audio_->Play(pacer().wall_minus_virtual_us());
  }

  // Wakes for the window's events and for pads' repeats.
  void WaitForEvents(Pc& pc, std::int64_t wall_us, std::int64_t wake_wall_us) override {
    if (const auto repeat_wall_us = gamepads_ ? gamepads_->NextRepeatWall_us() : std::nullopt) {
      wake_wall_us = std::min(wake_wall_us, *repeat_wall_us);
    }
    if (const auto repeat_wall_us = held_thrusters_.next_repeat_us())
      wake_wall_us = std::min(wake_wall_us, *repeat_wall_us);
    // SDL reads the pads only when it reads its events.
    if (gamepads_ && gamepads_->any_plugged_in()) wake_wall_us = std::min(wake_wall_us, wall_us + kPadReadInterval_us);
    if (audio_) audio_->WriteAhead(wake_wall_us);
    // While the game sleeps anyway: a disk's wait costs nothing that is seen or heard.
    if (record_) record_->SyncIfDue(wall_us);
    const auto timeout_ms = static_cast<int>(std::max<std::int64_t>(
        1, (wake_wall_us - wall_us + kMicrosecondsPerMillisecond - 1) / kMicrosecondsPerMillisecond));
    if (const std::optional<int> descriptor = display_->event_descriptor()) {
      // SDL's own wait reads the window system's queue three times around each wait; here it is
      // read once before (a present may have taken events off the connection) and once when
      // something came.
      SDL_PumpEvents();
      if (TakeQueuedEvents(pc) == 0) {
        pollfd connection{.fd = *descriptor, .events = POLLIN, .revents = 0};
        if (poll(&connection, 1, timeout_ms) != 0) {
          SDL_PumpEvents();
          TakeQueuedEvents(pc);
        }
      }
    } else {
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, timeout_ms) == 1) {
        HandleEvent(pc, event);
        TakeQueuedEvents(pc);
      }
    }
    TakePadKeystrokes(pc, WallClock_us());
  }

  std::int64_t RefreshPeriod_us() const override { return display_->refresh_period_us(); }

  void Service(Pc& pc, std::int64_t wall_us) override {
    SDL_PumpEvents();
    TakeQueuedEvents(pc);
    if (audio_) audio_->Service(wall_us);
    TakePadKeystrokes(pc, wall_us);
    PresentIfDue(pc, wall_us);
  }

  // The events SDL has read already; how many.
  int TakeQueuedEvents(Pc& pc) {
    int taken = 0;
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
      HandleEvent(pc, event);
      ++taken;
    }
    return taken;
  }

  void TakePadKeystrokes(Pc& pc, std::int64_t wall_us) {
    if (const std::optional<Keystroke> keystroke = held_thrusters_.Repeat(wall_us)) {
      if (!replaying_) Deliver(pc, *keystroke);
    }
    if (!gamepads_) return;
    // A replay has the machine's keyboard to itself: meanwhile the pads' keystrokes go nowhere.
    for (const Keystroke keystroke : gamepads_->Keystrokes(TextScreen(pc), wall_us)) {
      if (!replaying_) Deliver(pc, keystroke);
    }
    if (gamepads_->TakeMenuRequest() && !replaying_) RunMenu(pc);
  }

  void HandleEvent(Pc& pc, const SDL_Event& event) {
    const bool text_is_owned = text_is_owned_;
    text_is_owned_ = false;
    switch (event.type) {
      case SDL_QUIT:
        quit_time_us_ = pc.now_us;
        throw ProgramExit{0};
      case SDL_KEYDOWN:
        HandleKeyDown(pc, event.key);
        break;
      case SDL_KEYUP:
        if (const auto keystroke = held_thrusters_.Release(NameOfKey(KeyDownOf(event.key.keysym)), WallClock_us())) {
          if (!replaying_) Deliver(pc, *keystroke);
        }
        break;
      case SDL_TEXTINPUT:
        if (text_is_owned || replaying_) break;
        for (const Keystroke keystroke : KeystrokesOfText(event.text.text, menu_settings_.keys)) Deliver(pc, keystroke);
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) held_thrusters_.Clear();
        if (event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) display_->ReadRefreshRate();
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          schedule().RedrawNeeded();
        }
        break;
      default:
        if (gamepads_) gamepads_->Handle(event);
        break;
    }
  }

  // The help pager and the prompts: a pad's up and down turn pages there.
  static bool TextScreen(const Pc& pc) { return !pc.video.graphics_mode; }

  void HandleKeyDown(Pc& pc, const SDL_KeyboardEvent& event) {
    const KeyDown key = KeyDownOf(event.keysym);
    const KeyDownMeaning meaning = MeaningOfKeyDown(key, menu_settings_.keys);
    text_is_owned_ = meaning.owns_its_text;
    const PadDirection thruster = meaning.action ? DirectionOfAction(*meaning.action) : PadDirection::kNone;
    if (replaying_) {
      if (meaning.keystroke && meaning.keystroke->code == kEscape && !meaning.keystroke->extended)
        StopWatchingOnSecondEscape(pc);
    } else if (IsStraight(thruster)) {
      // The held keys repeat by themselves; the key's own repeats are left out.
      if (event.repeat != 0) return;
      if (const auto keystroke = held_thrusters_.Press(NameOfKey(key), thruster, WallClock_us())) {
        Deliver(pc, *keystroke);
      }
    } else if (meaning.keystroke) {
      Deliver(pc, *meaning.keystroke);
    }
    switch (meaning.host_action) {
      case HostKeyAction::kToggleFullscreen:
        display_->ToggleFullscreen();
        break;
      case HostKeyAction::kScreenshot:
        TakeScreenshot(pc);
        break;
      case HostKeyAction::kMenu:
        // A replay keeps the machine as it was recorded.
        if (!replaying_) RunMenu(pc);
        break;
      case HostKeyAction::kShare:
        Share(pc);
        break;
      case HostKeyAction::kNone:
        break;
    }
  }

  // The menu holds the machine still while it is open: this runs inside one step of virtual
  // time, and the game sees nothing of it but what the player changed.
  void RunMenu(Pc& pc) {
    held_thrusters_.Clear();
    if (audio_) audio_->Change(pc.now_us, 0);
    if (gamepads_) gamepads_->UseBindings(nullptr);
    const RgbImage picture = ComposeScreen(pc, PictureSchedule::ShownTime_us(pc, pacer(), WallClock_us()));
    SettingsMenu menu(menu_settings_);
    const int volume_before = menu_settings_.volume_percent;
    bool open = true;
    while (open) {
      display_->ShowImage(MenuPicture(picture, menu.Lines()));
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, kMenuWait_ms) != 1) continue;
      do {
        const MenuEffect effect = MenuEffectOf(menu, event);
        open = open && Apply(pc, menu, effect);
      } while (open && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1);
    }
    KeepSettings(volume_before);
    if (gamepads_) gamepads_->UseBindings(&menu_settings_.pad);
    RetieClocks(pc.now_us);
    if (audio_) audio_->Change(pc.now_us, pc.speaker_hz);
  }

  // What an event does in the menu.
  MenuEffect MenuEffectOf(SettingsMenu& menu, const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        return MenuEffect::kQuit;
      case SDL_KEYDOWN:
        return MenuEffectOfKey(menu, KeyDownOf(event.key.keysym), event.key.repeat != 0);
      case SDL_WINDOWEVENT:
        return MenuEffect::kNone;
      default:
        break;
    }
    if (!gamepads_) return MenuEffect::kNone;
    gamepads_->Handle(event);
    const std::vector<PadButton> pressed = gamepads_->PressedButtons();
    const std::vector<Keystroke> keystrokes = gamepads_->Keystrokes(false, WallClock_us());
    if (gamepads_->TakeMenuRequest()) return MenuEffect::kClosed;
    if (menu.waiting_for_key()) return pressed.empty() ? MenuEffect::kNone : menu.TakeButton(pressed.front());
    MenuEffect effect = MenuEffect::kNone;
    for (const Keystroke keystroke : keystrokes) effect = MenuEffectOfKeystroke(menu, keystroke);
    return effect;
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
        pc.SwitchMachine(chosen.machine);
        if (record_) record_->AddMachine(pc.now_us, chosen.machine);
        session_.AddMachine(pc.now_us, chosen.machine);
        Keep("machine", MachineName(chosen.machine));
        break;
      case MenuEffect::kAdapter:
        Keep("adapter", AdapterName(chosen.adapter));
        break;
      case MenuEffect::kVolume:
        Keep("volume", std::to_string(chosen.volume_percent));
        break;
      case MenuEffect::kFullscreen:
        display_->ToggleFullscreen();
        Keep("fullscreen", chosen.fullscreen ? "1" : "0");
        break;
      case MenuEffect::kSoundCues:
        display_->SetSoundCue(chosen.sound_cues);
        Keep("sound_cues", chosen.sound_cues ? "1" : "0");
        break;
      case MenuEffect::kKeys:
        if (settings_file_) SetBindings(*settings_file_, chosen.keys, chosen.pad);
        settings_changed_ = true;
        break;
      case MenuEffect::kShare:
        // The menu closes, so that the message of what was shared shows.
        menu_settings_ = chosen;
        Share(pc);
        return false;
      case MenuEffect::kRestart:
        menu_settings_ = chosen;
        KeepSettings(menu_settings_.volume_percent);
        StartAfresh(pc);
        throw RestartRequested{chosen.adapter, chosen.machine};
      case MenuEffect::kQuit:
        menu_settings_ = chosen;
        KeepSettings(menu_settings_.volume_percent);
        quit_time_us_ = pc.now_us;
        throw ProgramExit{0};
    }
    menu_settings_ = chosen;
    return true;
  }

  void Keep(std::string_view key, std::string_view value) {
    if (settings_file_) settings_file_->Set(kSettingsSection, key, value);
    settings_changed_ = true;
  }

  // Writes what the player changed into the settings file, and opens the sound again at a new
  // volume.
  void KeepSettings(int volume_before) {
    if (settings_file_ && std::exchange(settings_changed_, false)) {
      std::string error;
      if (!settings_file_->Write(error)) {
        SayOnStderr("window: the settings are not kept: ", ForTerminal(error));
      }
    }
    if (audio_ && menu_settings_.volume_percent != volume_before) {
      audio_.reset();
      audio_ = WindowAudio::Open(menu_settings_.volume_percent / kFullVolumePercent, audio_observer_);
    }
  }

  // The machine goes; the next starts at virtual time 0 in this window, with a fresh sound
  // stream. The trace and the recording end here: a replay cannot restart.
  void StartAfresh(Pc& pc) {
    if (trace_ && !trace_->Exit(pc, 0)) {
      SayOnStderr("window: cannot write the trace (ZOOMLING_TRACE): ", trace_->error());
    }
    trace_.reset();
    quit_time_us_ = pc.now_us;
    FinishRecording();
    quit_time_us_.reset();
    audio_.reset();
    audio_ = WindowAudio::Open(menu_settings_.volume_percent / kFullVolumePercent, audio_observer_);
    RetieClocks(0);
  }

  // While a replay plays, the real keyboard only has the host keys, and Esc twice to stop watching.
  void StopWatchingOnSecondEscape(Pc& pc) {
    // Timed on the virtual clock, which the pacing keeps within its lead of the wall clock: the
    // same two presses always give the same answer, however busy the machine.
    if (last_escape_us_ && pc.now_us - *last_escape_us_ <= kStopWatchingInterval_us) {
      quit_time_us_ = pc.now_us;
      throw ProgramExit{0};
    }
    last_escape_us_ = pc.now_us;
  }

  void Deliver(Pc& pc, Keystroke keystroke) {
    pc.EnterKeystroke(keystroke);
    if (record_) record_->AddKeystroke(pc.now_us, keystroke);
    session_.AddKeystroke(pc.now_us, keystroke);
    if (session_.full() && !said_session_full_) {
      said_session_full_ = true;
      WriteToStderr("window: the session is longer than a day of play; F9 shares it up to here\n");
    }
  }

  // F9: the session so far saved as a recording in the player's folder, and its link put on the
  // clipboard. A message at the bottom of the window says what happened, for a few seconds of the
  // session, over the picture but never in it.
  void Share(Pc& pc) {
    const std::string packed = session_.Packed();
    const std::filesystem::path folder =
        std::filesystem::path(pc.settings.current_directory.empty() ? "." : pc.settings.current_directory) /
        "recordings";
    std::string text;
    try {
      text = ScriptText(UnpackRecording(packed));
    } catch (const LinkError& refused) {
      // The game was given a command line that no recording holds (an empty word, a blank in one,
      // more than DOS allows): nothing is saved, and the game goes on.
      SayOnStderr("window: this session cannot be shared: ", refused.what());
      message_until_us_ = pc.now_us + kMessageShown_us;
      display_->ShowMessage("F9: this session cannot be shared; the terminal says why");
      return;
    }
    std::string saved;
    std::string error;
    message_until_us_ = pc.now_us + kMessageShown_us;
    if (!SaveRecording(folder, text, saved, error)) {
      SayOnStderr("window: cannot save the recording in ", ForTerminal(folder.string()), ": ", ForTerminal(error));
      display_->ShowMessage("F9: the recording could not be saved; the terminal says why");
      return;
    }
    const std::string link = LinkOfPacked(packed);
    const bool copied = SDL_SetClipboardText(link.c_str()) == 0;
    SayOnStderr("window: the session is saved as ", ForTerminal(saved),
                copied ? "; its replay link is on the clipboard" : "; the clipboard took no link");
    display_->ShowMessage(copied ? "F9: saved in recordings; the replay link is on the clipboard"
                                 : "F9: saved in recordings; the clipboard took no link");
  }

  void PresentIfDue(Pc& pc, std::int64_t wall_us) override {
    if (message_until_us_ && pc.now_us >= *message_until_us_) {
      message_until_us_.reset();
      display_->ShowMessage("");
    }
    const std::optional<PresentStep> step = PictureDue(pc, wall_us);
    if (!step) return;
    if (step->compose) {
      if (pc.video.graphics_mode) {
        display_->ShowColorNumbers(pc.video.mode.width, pc.video.mode.height, pc.video.pixels, PixelColorsOf(pc.video),
                                   pc.video.changed_rows);
      } else {
        display_->ShowImage(text_picture_.At(pc, step->shown_us));
      }
    }
    // An uncovered or resized window has lost all of its picture, not just what changed.
    if (step->redraw) display_->Redraw();
  }

  void TakeScreenshot(Pc& pc) {
    std::error_code folder_error;
    std::filesystem::create_directories(screenshot_folder_, folder_error);
    if (folder_error) {
      SayOnStderr("window: no screenshot: cannot make the folder ", ForTerminal(screenshot_folder_.string()), ": ",
                  folder_error.message());
      return;
    }
    const std::optional<std::filesystem::path> path = NextScreenshotPath(screenshot_folder_);
    if (!path) {
      WriteToStderr("window: no screenshot: zoomling-001.png to zoomling-999.png all exist\n");
      return;
    }
    const RgbImage image = ComposeScreen(pc, PictureSchedule::ShownTime_us(pc, pacer(), WallClock_us()));
    const std::string name = path->filename().string();
    std::string error;
    if (WritePng(image, path->string(), error)) {
      SayOnStderr("window: screenshot ", name);
    } else {
      SayOnStderr("window: cannot write the screenshot ", name, ": ", ForTerminal(error));
    }
  }

  MenuSettings menu_settings_;
  SettingsFile* settings_file_ = nullptr;
  bool settings_changed_ = false;
  AudioObserver* audio_observer_ = nullptr;
  HeldThrusters held_thrusters_;
  std::unique_ptr<WindowDisplay> display_;
  std::unique_ptr<WindowAudio> audio_;
  std::unique_ptr<WindowGamepads> gamepads_;
  std::unique_ptr<SessionRecord> record_;
  std::unique_ptr<EventTrace> trace_;
  SessionLog session_;
  bool replaying_ = false;
  ScriptPlayer player_;
  std::optional<std::uint64_t> last_escape_us_;
  bool text_is_owned_ = false;
  bool said_session_full_ = false;
  std::optional<std::uint64_t> message_until_us_;  // when the host's message goes, if one shows
  std::optional<std::uint64_t> quit_time_us_;
  TextPicture text_picture_;
  const Pc* pc_ = nullptr;  // the machine shown, once it has run
  std::filesystem::path screenshot_folder_;
};

WindowHost* WindowHost::host_with_display = nullptr;

// The variable by which a test asks for SDL's dummy video driver, a window that nobody sees.
constexpr char kTestDummyVideoVariable[] = "ZOOMLING_TEST_DUMMY_VIDEO";

bool TestAsksForDummyVideo() {
  const char* asked = std::getenv(kTestDummyVideoVariable);
  return asked != nullptr && std::string_view(asked) == "1";
}

// SDL's stand-ins show nothing: a player would wait for a window that never comes. Only a test
// may have one, and only the dummy driver, by its own variable.
bool IsStandInVideoDriver(const char* driver) {
  const bool dummy = strcasecmp(driver, "dummy") == 0;
  return (dummy || strcasecmp(driver, "offscreen") == 0) && !(dummy && TestAsksForDummyVideo());
}

}  // namespace

std::unique_ptr<Host> MakeWindowHost(const WindowHostSettings& settings) {
  std::unique_ptr<SessionRecord> record;
  if (!settings.record_path.empty()) {
    std::string error;
    record = SessionRecord::Create(settings.record_path, settings.start_time_of_day_us, settings.machine,
                                   settings.arguments, error);
    if (!record) {
      SayOnStderr("window: ZOOMLING_RECORD: ", ForTerminal(error));
      return nullptr;
    }
  }
  std::unique_ptr<EventTrace> trace;
  if (!settings.trace_path.empty()) {
    trace = std::make_unique<EventTrace>();
    if (!trace->Create(settings.trace_path)) {
      SayOnStderr("window: ZOOMLING_TRACE=", ForTerminal(settings.trace_path),
                  ": cannot write it: ", ForTerminal(trace->error()));
      return nullptr;
    }
  }
  if (TestAsksForDummyVideo()) setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string sdl_error;
  if (!LoadSdl(sdl_error)) {
    SayOnStderr("window: cannot load SDL2 (", ForTerminal(sdl_error), "); ZOOMLING_HOST=headless runs without it");
    return nullptr;
  }
  // Taskbars match the window to its desktop entry by its class (X11) or its app id (Wayland),
  // both the desktop ID; SDL reads them from the environment as it starts, where the player's own
  // choice still wins.
  setenv("SDL_VIDEO_X11_WMCLASS", ZOOMLING_APP_ID, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", ZOOMLING_APP_ID, 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    SayOnStderr("window: no display (", ForTerminal(SDL_GetError()), "); ZOOMLING_HOST=headless runs without one");
    return nullptr;
  }
  if (IsStandInVideoDriver(SDL_GetCurrentVideoDriver())) {
    const char* display_name = std::getenv("DISPLAY");
    const char* asked_driver = std::getenv("SDL_VIDEODRIVER");
    const std::string why = asked_driver != nullptr && strcasecmp(asked_driver, SDL_GetCurrentVideoDriver()) == 0
                                ? "SDL_VIDEODRIVER=" + ForTerminal(asked_driver) + " shows no window"
                            : display_name == nullptr || *display_name == '\0'
                                ? std::string("DISPLAY is not set")
                                : "DISPLAY=" + ForTerminal(display_name) + " names no display that answers";
    SayOnStderr("window: no display to show the window on (", why, "); ZOOMLING_HOST=headless runs without one");
    SDL_Quit();
    return nullptr;
  }
  std::unique_ptr<WindowDisplay> display = WindowDisplay::Open(settings.fullscreen);
  if (!display) {
    SDL_Quit();
    return nullptr;
  }
  std::unique_ptr<WindowAudio> audio =
      WindowAudio::Open(settings.volume_percent / kFullVolumePercent, settings.audio_observer);
  std::unique_ptr<WindowGamepads> gamepads = WindowGamepads::Open();
  SDL_StartTextInput();
  auto host = std::make_unique<WindowHost>(
      settings, std::move(display), std::move(audio), std::move(gamepads), std::move(record), std::move(trace),
      settings.replay,
      SessionLog(
          settings.start_time_of_day_us, settings.machine,
          settings.arguments.empty() ? std::nullopt : std::optional<std::vector<std::string>>(settings.arguments)),
      settings.screenshot_folder);
  WindowHost::host_with_display = host.get();
  EndRunWhenDisplayIsLost([] {
    if (WindowHost::host_with_display != nullptr) WindowHost::host_with_display->FinishOnDisplayLoss();
  });
  return host;
}

}  // namespace zoomling
