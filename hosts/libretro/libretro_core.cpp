// The libretro interface: the frontend loads this module, and the game runs in it with no content
// to load. Each retro_run is one displayed frame of the game's display, in virtual time.

#include <libretro.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/terminal_text.h"
#include "hosts/environment/environment.h"
#include "hosts/environment/local_time.h"
#include "hosts/environment/player_folder.h"
#include "hosts/input/pad_map.h"
#include "hosts/libretro/core_keys.h"
#include "hosts/libretro/core_session.h"
#include "hosts/libretro/session_recording.h"
#include "hosts/libretro/shipped_description.h"
#include "hosts/sound/speaker_renderer.h"

namespace zoomling {
namespace {

constexpr char kFolderName[] = "zoomling";
constexpr unsigned kPorts = 4;
// The two limits come from different modes. AvInfo reports them as the maximum, so a mode larger
// in either direction must raise them.
constexpr int kLargestWidth = 720;   // the text screen and the Hercules card
constexpr int kLargestHeight = 480;  // the VGA's mode
constexpr float kMonitorAspect = 4.0F / 3.0F;
// The axes arrive as signed 16-bit numbers. Dividing the stick by 32768 maps -32768 to exactly
// -1.0, while a trigger runs from 0 to 32767, so its own divisor makes a full pull exactly 1.0.
constexpr double kStickTravel = 32768.0;
constexpr double kTriggerTravel = 32767.0;
constexpr int kPercent = 100;
constexpr std::size_t kStereo = 2;

// libretro's functions carry no context pointer, so the frontend's callbacks are kept at file
// scope. Core calls them without testing for null, so they must be set before a game is loaded or
// run.
retro_environment_t environment = nullptr;
retro_video_refresh_t show_frame = nullptr;
retro_audio_sample_batch_t play_samples = nullptr;
retro_input_poll_t poll_input = nullptr;
retro_input_state_t input_state = nullptr;
retro_log_printf_t log_printf = nullptr;

// A line for the frontend's log (stderr without one), "zoomling: " first.
void Say(retro_log_level level, const std::string& line) {
  if (log_printf != nullptr) {
    log_printf(level, "zoomling: %s\n", line.c_str());
  } else {
    std::fprintf(stderr, "zoomling: %s\n", line.c_str());
  }
}

// The core options: the machine and the adapter, the volume, the game's command line.
retro_core_option_v2_category kCategories[] = {{nullptr, nullptr, nullptr}};

// OptionIndex holds the positions in this table, so both must change together. Each default must
// be one of its option's listed values. A null label leaves the frontend to show the value itself;
// null entries end each value list and the table.
retro_core_option_v2_definition kOptions[] = {
    {"zoomling_machine",
     "Machine",
     nullptr,
     "The PC the game runs on, and so how fast it runs. A change starts the game again at once.",
     nullptr,
     nullptr,
     {{"286", "286 (12 MHz AT, EGA/VGA on an 8-bit bus)"},
      {"386", "386DX-33 (VGA on a 16-bit bus)"},
      {"486", "486DX2-66 (local-bus VGA)"},
      {"pentium", "Pentium 100 (PCI VGA)"},
      {nullptr, nullptr}},
     "386"},
    {"zoomling_adapter",
     "Display adapter",
     nullptr,
     "The display the game's graphics start-up finds. Takes effect at the next restart.",
     nullptr,
     nullptr,
     {{"vga", "VGA (640 x 480, 16 colours)"},
      {"ega", "EGA (640 x 350, 16 colours)"},
      {"cga", "CGA (640 x 200, black and white)"},
      {"cga4", "CGA (320 x 200, 4 colours)"},
      {"herc", "Hercules (720 x 348)"},
      {"att", "AT&T (640 x 400)"},
      {"pc3270", "PC 3270 (720 x 350)"},
      {"none", "None (the graphics start-up fails)"},
      {nullptr, nullptr}},
     "vga"},
    {"zoomling_volume",
     "Volume",
     nullptr,
     "The PC speaker's loudness.",
     nullptr,
     nullptr,
     {{"0", "0 %"},
      {"10", "10 %"},
      {"20", "20 %"},
      {"30", "30 %"},
      {"40", "40 %"},
      {"50", "50 %"},
      {"60", "60 %"},
      {"70", "70 %"},
      {"80", "80 %"},
      {"90", "90 %"},
      {"100", "100 %"},
      {nullptr, nullptr}},
     "40"},
    {"zoomling_delay",
     "Delay",
     nullptr,
     "The game's pause after each frame, its first command-line argument. Takes effect at the next restart.",
     nullptr,
     nullptr,
     {{"0", "0 ms"},
      {"10", "10 ms"},
      {"20", "20 ms"},
      {"30", "30 ms"},
      {"40", "40 ms"},
      {"50", "50 ms"},
      {"60", "60 ms"},
      {"70", "70 ms"},
      {"80", "80 ms"},
      {"100", "100 ms"},
      {"150", "150 ms"},
      {"200", "200 ms"},
      {nullptr, nullptr}},
     "50"},
    {"zoomling_precision",
     "Precision",
     nullptr,
     "The motion's steps per unit, the game's second command-line argument. Takes effect at the next restart.",
     nullptr,
     nullptr,
     {{"0.25", nullptr},
      {"0.5", nullptr},
      {"1", nullptr},
      {"1.5", nullptr},
      {"2", nullptr},
      {"3", nullptr},
      {"4", nullptr},
      {"8", nullptr},
      {nullptr, nullptr}},
     "2"},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {{nullptr, nullptr}}, nullptr},
};
retro_core_options_v2 kOptionSet = {kCategories, kOptions};

// These are only labels for the frontend; the keystrokes come from the Pad objects that ReadPad
// feeds. Only port 0 is labelled, though Run reads all four.
constexpr retro_input_descriptor kDescriptors[] = {
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_UP, "Thrust up (Up)"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_DOWN, "Thrust down (Down)"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_LEFT, "Thrust left (Left)"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_RIGHT, "Thrust right (Right)"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_B, "Ins"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_Y, "Del"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_A, "Esc"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_X, "Help (?)"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_START, "Esc"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_SELECT, "Sound on or off (s)"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_L, "Shorter delay ([)"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_R, "Longer delay (])"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_L2, "Coarser precision (,)"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_R2, "Finer precision (.)"},
    {0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X, "Thrust (eight ways)"},
    {0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_Y, "Thrust (eight ways)"},
    {0, 0, 0, 0, nullptr},
};

struct CoreOptions {
  Machine machine = kDefaultMachine;
  Adapter adapter = Adapter::kVga;
  int volume_percent = 0;
  std::string delay_ms;
  std::string precision;
};

const char* OptionValue(const char* key) {
  retro_variable variable{key, nullptr};
  if (environment == nullptr || !environment(RETRO_ENVIRONMENT_GET_VARIABLE, &variable)) return nullptr;
  return variable.value;
}

// A value the frontend may hold from another version of the core falls back to the default.
const char* OptionOrDefault(std::size_t index) {
  const char* value = OptionValue(kOptions[index].key);
  if (value != nullptr) {
    for (const retro_core_option_value& known : kOptions[index].values) {
      // Returning the table's own string and not the frontend's gives callers a pointer that stays
      // valid while the module is loaded. The null test skips the unused tail of the fixed-size
      // values array, which the loop also walks.
      if (known.value != nullptr && std::strcmp(known.value, value) == 0) return known.value;
    }
  }
  return kOptions[index].default_value;
}

enum OptionIndex : std::size_t { kMachineOption, kAdapterOption, kVolumeOption, kDelayOption, kPrecisionOption };

CoreOptions ReadOptions() {
  CoreOptions options;
  options.machine = ParseMachineName(OptionOrDefault(kMachineOption)).value_or(kDefaultMachine);
  options.adapter = ParseAdapterName(OptionOrDefault(kAdapterOption)).value_or(Adapter::kVga);
  // OptionOrDefault returns only strings from kOptions, so atoi sees plain digits and needs no
  // error check.
  options.volume_percent = std::atoi(OptionOrDefault(kVolumeOption));
  options.delay_ms = OptionOrDefault(kDelayOption);
  options.precision = OptionOrDefault(kPrecisionOption);
  return options;
}

// The game's files in the frontend's save directory (the player's own folder when it names none),
// seeded with the shipped description file as the installed game's folder is.
std::optional<std::filesystem::path> GameFolder() {
  const char* save_directory = nullptr;
  std::filesystem::path folder;
  if (environment(RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY, &save_directory) && save_directory != nullptr &&
      *save_directory != '\0') {
    folder = std::filesystem::path(save_directory) / kFolderName;
  } else {
    // PlayerFolderError is caught here and below and becomes an empty result, so that
    // retro_load_game can return false and no such exception crosses the C interface.
    try {
      folder = FindPlayerFolder([](const char* variable) { return std::getenv(variable); }).path;
    } catch (const PlayerFolderError& error) {
      Say(RETRO_LOG_ERROR, ForTerminal(error.what()));
      return std::nullopt;
    }
  }
  try {
    PreparePlayerFolderWith(folder, ShippedDescription());
  } catch (const PlayerFolderError& error) {
    Say(RETRO_LOG_ERROR, ForTerminal(error.what()) + "; the game keeps its files there");
    return std::nullopt;
  }
  return folder;
}

// The local time, or the headless host's fixed clock for a session that is to run alike again.
std::uint64_t StartClock_us() {
  const char* fixed = std::getenv("ZOOMLING_CLOCK");
  // An empty variable counts as unset. Each Restart asks again, so a fixed clock gives every new
  // session the same start; Load does not ask, because the state carries its own start time.
  if (fixed == nullptr || *fixed == '\0') return LocalTimeOfDay_us();
  if (const std::optional<std::uint64_t> clock_us = ParseTimeOfDay(fixed)) return *clock_us;
  Say(RETRO_LOG_WARN, "ZOOMLING_CLOCK=" + ForTerminal(fixed) +
                          " is no time of day (HH:MM:SS.cc); the session starts at the local time");
  return LocalTimeOfDay_us();
}

// One loaded game. Each Run gathers the keyboard's waiting keystrokes and the pads' presses, hands
// them to the session, then passes the resulting frame and sound to the frontend. Restart and Load
// replace the session, while the pads, the options and the folder outlive it.
class Core {
 public:
  // The frontend asks for the first frame's size and rate (retro_get_system_av_info) next.
  explicit Core(std::filesystem::path folder) : folder_(std::move(folder)), options_(ReadOptions()) {
    Restart();
    // Noting the first frame as already told keeps Show from announcing it as a change, since the
    // frontend learns this size from AvInfo.
    shown_.width = session_->frame().width;
    shown_.height = session_->frame().height;
    shown_.refresh_rate_hz = session_->frame().refresh_rate_hz;
  }

  // Takes the options as last read, so this is when a changed adapter, delay or precision reaches
  // the game.
  void Restart() {
    SessionRecording fresh;
    fresh.start = SessionStart{.machine = options_.machine,
                               .adapter = options_.adapter,
                               .start_time_of_day_us = StartClock_us(),
                               .arguments = {options_.delay_ms, options_.precision}};
    Start(std::move(fresh));
  }

  void Run() {
    // Comes first because a machine change replaces session_, and everything below must see the
    // new session's time and screen.
    TakeOptionChanges();
    poll_input();
    // Taken after the poll, so that key events the frontend delivers while polling still reach
    // this frame. The clear() is needed because a moved-from vector's content is unspecified.
    std::vector<Keystroke> keystrokes = std::move(typed_);
    typed_.clear();
    // The pads are timed in the game's virtual time and not the computer's. The moment is that of
    // the frame now on display, before RunFrame moves on.
    const auto now_us = static_cast<std::int64_t>(session_->frame_us());
    for (unsigned port = 0; port < kPorts; ++port) {
      const std::vector<Keystroke> pressed = pads_[port].Change(ReadPad(port), session_->text_screen(), now_us);
      keystrokes.insert(keystrokes.end(), pressed.begin(), pressed.end());
      if (const std::optional<Keystroke> repeat = pads_[port].Repeat(session_->text_screen(), now_us)) {
        keystrokes.push_back(*repeat);
      }
    }
    session_->RunFrame(keystrokes);
    Show();
    // shut_down_ makes the request go out once for an ended session, although the frontend may
    // call Run again before it closes; Start clears it for the next session.
    if (session_->ended() && !shut_down_) {
      shut_down_ = true;
      environment(RETRO_ENVIRONMENT_SHUTDOWN, nullptr);
    }
  }

  void Type(const std::vector<Keystroke>& keystrokes) {
    typed_.insert(typed_.end(), keystrokes.begin(), keystrokes.end());
  }

  // The pads' memory lives in this class and not in the session, so it is added to the recording
  // here, in port order, as Load expects. When the recording outgrows the buffer the save fails
  // and the game goes on.
  bool Save(std::span<std::uint8_t> state) const {
    SessionRecording recording = session_->recording();
    for (const Pad& pad : pads_) recording.pads.push_back(pad.memory());
    if (EncodeSessionState(recording, state)) return true;
    Say(RETRO_LOG_WARN, "this session's keystrokes outgrow a save state of " + std::to_string(state.size()) +
                            " bytes: it cannot be saved");
    return false;
  }

  bool Load(std::span<const std::uint8_t> state) {
    // Decoding finishes before anything changes, so a refused state leaves the running session and
    // the pads as they were.
    std::optional<SessionRecording> recording = DecodeSessionState(state);
    if (!recording) {
      Say(RETRO_LOG_WARN, "the state is not one of this core's, or is damaged; the game goes on");
      return false;
    }
    for (std::size_t port = 0; port < kPorts; ++port) {
      // A state may hold fewer pads than kPorts, or more, up to the decoder's limit: missing ones
      // get a default memory and those past the fourth are ignored.
      pads_[port].Recall(port < recording->pads.size() ? recording->pads[port] : PadMemory{});
    }
    Start(std::move(*recording));
    return true;
  }

  // The shape is 4:3 for every mode, so pixels need not be square: a 640 by 200 frame is meant to
  // fill the same area as one of 640 by 480.
  void AvInfo(retro_system_av_info& info) const {
    const CoreFrame& frame = session_->frame();
    info.geometry = retro_game_geometry{.base_width = static_cast<unsigned>(frame.width),
                                        .base_height = static_cast<unsigned>(frame.height),
                                        .max_width = kLargestWidth,
                                        .max_height = kLargestHeight,
                                        .aspect_ratio = kMonitorAspect};
    info.timing = retro_system_timing{.fps = static_cast<double>(frame.refresh_rate_hz), .sample_rate = kSampleRate_hz};
  }

 private:
  void Start(SessionRecording recording) {
    // Ends the old session before the next is built. With the assignment alone, make_unique would
    // construct the new one while the old still lived.
    session_.reset();
    session_ = std::make_unique<CoreSession>(std::move(recording), folder_.string());
    shut_down_ = false;
  }

  void TakeOptionChanges() {
    bool updated = false;
    if (!environment(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &updated) || !updated) return;
    const CoreOptions options = ReadOptions();
    // Compares with the options last read, not with the running session, so a loaded state that
    // uses another machine is not restarted by a change of volume. Show reads the volume each
    // frame, so that one needs no restart.
    const bool machine_changed = options.machine != options_.machine;
    options_ = options;
    if (machine_changed) Restart();
  }

  PadState ReadPad(unsigned port) const {
    PadState state;
    for (const RetroPadButton& button : kRetroPadButtons) {
      state.buttons[static_cast<std::size_t>(button.button)] =
          input_state(port, RETRO_DEVICE_JOYPAD, 0, button.id) != 0 ? 1.0 : 0.0;
    }
    // Analogue triggers, where the pad has them, count from half way like the window host's.
    for (const auto& [id, button] : {std::pair{unsigned{RETRO_DEVICE_ID_JOYPAD_L2}, PadButton::kLeftTrigger},
                                     std::pair{unsigned{RETRO_DEVICE_ID_JOYPAD_R2}, PadButton::kRightTrigger}}) {
      const std::int16_t pulled = input_state(port, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_BUTTON, id);
      // Zero leaves the button's digital reading in place, which serves pads without analogue
      // triggers. Otherwise the pull replaces it: 16384 / 32767 is just over 0.5.
      if (pulled != 0) state.buttons[static_cast<std::size_t>(button)] = pulled / kTriggerTravel;
    }
    state.stick_x =
        input_state(port, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X) / kStickTravel;
    state.stick_y =
        input_state(port, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_Y) / kStickTravel;
    return state;
  }

  void Show() {
    const CoreFrame& frame = session_->frame();
    // A new rate needs the full AV information, which carries the geometry too, so a change of
    // both sends one message. SET_GEOMETRY serves a change of size alone, because it cannot alter
    // the timing.
    if (frame.refresh_rate_hz != shown_.refresh_rate_hz) {
      retro_system_av_info info{};
      AvInfo(info);
      environment(RETRO_ENVIRONMENT_SET_SYSTEM_AV_INFO, &info);
    } else if (frame.width != shown_.width || frame.height != shown_.height) {
      retro_system_av_info info{};
      AvInfo(info);
      environment(RETRO_ENVIRONMENT_SET_GEOMETRY, &info.geometry);
    }
    shown_.width = frame.width;
    shown_.height = frame.height;
    shown_.refresh_rate_hz = frame.refresh_rate_hz;
    show_frame(frame.pixels.data(), static_cast<unsigned>(frame.width), static_cast<unsigned>(frame.height),
               static_cast<std::size_t>(frame.width) * sizeof(std::uint32_t));

    mono_.clear();
    session_->TakeSound(mono_);
    stereo_.resize(mono_.size() * kStereo);
    for (std::size_t i = 0; i < mono_.size(); ++i) {
      // The volume applies here and not in the session, so it stays out of recordings. At 40
      // percent a sample of 20000 becomes 20000 * 40 / 100 = 8000; the volume never exceeds 100,
      // so the result fits 16 bits again.
      const auto sample = static_cast<std::int16_t>(std::lround(mono_[i] * options_.volume_percent / kPercent));
      stereo_[kStereo * i] = stereo_[kStereo * i + 1] = sample;
    }
    std::size_t played = 0;
    // The frontend counts in stereo frames, one per mono sample, and may take fewer than offered,
    // so the offset into stereo_ is twice the count played. A return of 0 drops the rest, since
    // trying on could loop for ever.
    while (played < mono_.size()) {
      const std::size_t taken = play_samples(stereo_.data() + kStereo * played, mono_.size() - played);
      if (taken == 0) break;
      played += taken;
    }
  }

  std::filesystem::path folder_;
  CoreOptions options_;
  std::unique_ptr<CoreSession> session_;
  std::array<Pad, kPorts> pads_;
  std::vector<Keystroke> typed_;
  CoreFrame shown_;  // the size and rate the frontend was last told
  bool shut_down_ = false;
  std::vector<std::int16_t> mono_;
  std::vector<std::int16_t> stereo_;
};

// Null except while a game is loaded; the functions below that need a game test it first.
std::unique_ptr<Core> core;

void RETRO_CALLCONV OnKeyEvent(bool down, unsigned keycode, std::uint32_t character, std::uint16_t modifiers) {
  if (core) core->Type(KeystrokesOfKeyEvent(down, keycode, character, modifiers));
}

}  // namespace
}  // namespace zoomling

using zoomling::core;

RETRO_API unsigned retro_api_version() { return RETRO_API_VERSION; }

RETRO_API void retro_set_environment(retro_environment_t callback) {
  zoomling::environment = callback;
  bool no_content = true;
  callback(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &no_content);
  unsigned options_version = 0;
  // Without version 2 of the options interface no options are declared, and OptionOrDefault falls
  // back to the table's defaults where the frontend has no value.
  if (callback(RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION, &options_version) && options_version >= 2) {
    callback(RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2, &zoomling::kOptionSet);
  }
}

RETRO_API void retro_set_video_refresh(retro_video_refresh_t callback) { zoomling::show_frame = callback; }
RETRO_API void retro_set_audio_sample(retro_audio_sample_t) {}
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t callback) { zoomling::play_samples = callback; }
RETRO_API void retro_set_input_poll(retro_input_poll_t callback) { zoomling::poll_input = callback; }
RETRO_API void retro_set_input_state(retro_input_state_t callback) { zoomling::input_state = callback; }

RETRO_API void retro_init() {
  retro_log_callback log{};
  if (zoomling::environment(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &log)) zoomling::log_printf = log.log;
  // A state is the session's recording, written the same on every computer: no quirks.
  std::uint64_t quirks = 0;
  zoomling::environment(RETRO_ENVIRONMENT_SET_SERIALIZATION_QUIRKS, &quirks);
}

RETRO_API void retro_deinit() {
  core.reset();
  zoomling::log_printf = nullptr;
}

RETRO_API void retro_get_system_info(retro_system_info* info) {
  *info = retro_system_info{.library_name = "Zoomling",
                            .library_version = ZOOMLING_VERSION,
                            .valid_extensions = "",
                            .need_fullpath = false,
                            .block_extract = false};
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
  if (core) core->AvInfo(*info);
}

RETRO_API void retro_set_controller_port_device(unsigned, unsigned) {}

// A frontend that calls these without a loaded game finds nothing to do.
RETRO_API void retro_reset() {
  if (core) core->Restart();
}

RETRO_API void retro_run() {
  if (core) core->Run();
}

// The size is constant however long the recording grows, so the frontend can reuse one buffer; a
// recording too long for it makes retro_serialize return false.
RETRO_API std::size_t retro_serialize_size() { return zoomling::kSessionStateSize; }

RETRO_API bool retro_serialize(void* data, std::size_t size) {
  return core && core->Save({static_cast<std::uint8_t*>(data), size});
}

RETRO_API bool retro_unserialize(const void* data, std::size_t size) {
  return core && core->Load({static_cast<const std::uint8_t*>(data), size});
}

RETRO_API void retro_cheat_reset() {}
RETRO_API void retro_cheat_set(unsigned, bool, const char*) {}

RETRO_API bool retro_load_game(const retro_game_info*) {
  retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
  if (!zoomling::environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
    zoomling::Say(RETRO_LOG_ERROR, "the frontend cannot show XRGB8888 frames");
    return false;
  }
  const std::optional<std::filesystem::path> folder = zoomling::GameFolder();
  if (!folder) return false;
  zoomling::environment(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS,
                        const_cast<retro_input_descriptor*>(zoomling::kDescriptors));
  retro_keyboard_callback keyboard{zoomling::OnKeyEvent};
  zoomling::environment(RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK, &keyboard);
  // Built last, since its constructor reads the options and starts the session in the prepared
  // folder. After it, retro_get_system_av_info has a first frame to describe.
  core = std::make_unique<zoomling::Core>(*folder);
  return true;
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, std::size_t) { return false; }

RETRO_API void retro_unload_game() { core.reset(); }

// The region does not set the speed; the display's own refresh rate goes out as AvInfo's fps.
RETRO_API unsigned retro_get_region() { return RETRO_REGION_NTSC; }

RETRO_API void* retro_get_memory_data(unsigned) { return nullptr; }
RETRO_API std::size_t retro_get_memory_size(unsigned) { return 0; }
