/*
 * Plays the frontend's part for a libretro core loaded with dlopen, so that tests can drive it and
 * look at its output. The constructor registers the static callbacks, starts the core and reads
 * its timing; RunFrames then advances it, and the callbacks store picture, sound and log in the
 * frontend object. They reach that object through one static pointer, which must be set before the
 * core is first called and stay set until it has shut down.
 */
#include "tests/support/libretro_frontend.h"

#include <dlfcn.h>
#include <libretro.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace zoomling::testing {

// The callbacks of the interface carry no context: the one frontend alive is theirs.
struct FrontendCallbacks {
  static inline LibretroFrontend* frontend = nullptr;

  // Text beyond 1023 characters is cut off, as vsnprintf keeps the last byte of the buffer for the
  // terminator.
  static void Log(retro_log_level, const char* format, ...) {
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    frontend->log_ += line;
  }

  static bool Environment(unsigned command, void* data) {
    LibretroFrontend& f = *frontend;
    switch (command) {
      case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
        static_cast<retro_log_callback*>(data)->log = &FrontendCallbacks::Log;
        return true;
      case RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION:
        *static_cast<unsigned*>(data) = 2;
        return true;
      case RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2: {
        // The defaults, unless the test chose otherwise.
        for (const retro_core_option_v2_definition* option = static_cast<retro_core_options_v2*>(data)->definitions;
             option->key != nullptr; ++option) {
          // The core's list ends at a null key. try_emplace leaves an existing entry alone, which
          // is how options passed to the constructor win over the defaults.
          f.options_.try_emplace(option->key, option->default_value);
        }
        return true;
      }
      case RETRO_ENVIRONMENT_GET_VARIABLE: {
        auto* variable = static_cast<retro_variable*>(data);
        const auto found = f.options_.find(variable->key);
        // The core gets a pointer into the stored string, which holds until SetOption assigns that
        // key again.
        variable->value = found == f.options_.end() ? nullptr : found->second.c_str();
        return found != f.options_.end();
      }
      case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
        *static_cast<bool*>(data) = f.options_updated_;
        // Cleared once reported, so the core sees each batch of changes a single time.
        f.options_updated_ = false;
        return true;
      case RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY:
        *static_cast<const char**>(data) = f.save_directory_.c_str();
        return true;
      case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
        // Other formats are refused because Video copies four bytes per pixel.
        return *static_cast<retro_pixel_format*>(data) == RETRO_PIXEL_FORMAT_XRGB8888;
      case RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK:
        f.keyboard_ = static_cast<retro_keyboard_callback*>(data)->callback;
        return true;
      case RETRO_ENVIRONMENT_SET_SYSTEM_AV_INFO:
        TakeAvInfo(*static_cast<retro_system_av_info*>(data));
        return true;
      case RETRO_ENVIRONMENT_SET_GEOMETRY:
        TakeGeometry(*static_cast<retro_game_geometry*>(data));
        return true;
      case RETRO_ENVIRONMENT_SHUTDOWN:
        f.shutdown_requested_ = true;
        return true;
      // Accepted without acting on them; a test needs nothing from these announcements.
      case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
      case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
      case RETRO_ENVIRONMENT_SET_SERIALIZATION_QUIRKS:
        return true;
      default:
        return false;
    }
  }

  static void TakeGeometry(const retro_game_geometry& geometry) {
    frontend->base_width_ = geometry.base_width;
    frontend->base_height_ = geometry.base_height;
    frontend->aspect_ = geometry.aspect_ratio;
  }
  static void TakeAvInfo(const retro_system_av_info& info) {
    TakeGeometry(info.geometry);
    frontend->fps_ = info.timing.fps;
  }

  static void Video(const void* data, unsigned width, unsigned height, std::size_t pitch) {
    CoreFrame& frame = frontend->frame_;
    frame.width = width;
    frame.height = height;
    frame.pixels.resize(std::size_t{width} * height);
    // Copied row by row because pitch counts bytes and may exceed the visible width: with 640
    // pixels and a pitch of 2624, row 1 starts at source byte 2624 but at pixel 640 of the frame.
    for (unsigned y = 0; y < height; ++y) {
      std::memcpy(frame.pixels.data() + std::size_t{y} * width, static_cast<const std::uint8_t*>(data) + y * pitch,
                  width * sizeof(std::uint32_t));
    }
  }

  // A frame here is a left and right pair. Only the left sample is kept, and a single differing
  // pair turns stereo_alike_ off for good. Returning frames tells the core that everything was
  // consumed.
  static std::size_t Audio(const std::int16_t* data, std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i) {
      frontend->samples_.push_back(data[2 * i]);
      if (data[2 * i] != data[2 * i + 1]) frontend->stereo_alike_ = false;
    }
    return frames;
  }

  // Nothing to gather, since Input reads the held buttons directly.
  static void Poll() {}

  static std::int16_t Input(unsigned port, unsigned device, unsigned, unsigned id) {
    // The bound on id keeps the shift below the width of the 32-bit mask.
    if (port != 0 || device != RETRO_DEVICE_JOYPAD || id >= 32) return 0;
    return (frontend->held_buttons_ >> id & 1) != 0 ? 1 : 0;
  }
};

namespace {

template <typename Function>
Function Symbol(void* module, const char* name) {
  void* address = dlsym(module, name);
  if (address == nullptr) throw std::runtime_error(std::string("the core lacks ") + name);
  return reinterpret_cast<Function>(address);
}

}  // namespace

// decltype takes the function's type from libretro.h without using the function itself, so the
// tests need not link against the core.
#define ZOOMLING_CORE_CALL(name) Symbol<decltype(&name)>(module_, #name)

LibretroFrontend::LibretroFrontend(const std::filesystem::path& core, const std::filesystem::path& save_directory,
                                   std::map<std::string, std::string> options)
    : save_directory_(save_directory.string()), options_(std::move(options)) {
  if (FrontendCallbacks::frontend != nullptr) throw std::logic_error("one frontend at a time");
  module_ = dlopen(core.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module_ == nullptr) throw std::runtime_error(std::string("cannot load the core: ") + dlerror());
  // Set before any call into the core, which may use the environment callback as soon as it
  // receives it.
  FrontendCallbacks::frontend = this;
  if (ZOOMLING_CORE_CALL(retro_api_version)() != RETRO_API_VERSION) throw std::runtime_error("another API version");
  ZOOMLING_CORE_CALL(retro_set_environment)(&FrontendCallbacks::Environment);
  ZOOMLING_CORE_CALL(retro_set_video_refresh)(&FrontendCallbacks::Video);
  ZOOMLING_CORE_CALL(retro_set_audio_sample_batch)(&FrontendCallbacks::Audio);
  ZOOMLING_CORE_CALL(retro_set_input_poll)(&FrontendCallbacks::Poll);
  ZOOMLING_CORE_CALL(retro_set_input_state)(&FrontendCallbacks::Input);
  ZOOMLING_CORE_CALL(retro_init)();
  // A null game starts the core without content. On failure the log it has written so far goes
  // into the message.
  if (!ZOOMLING_CORE_CALL(retro_load_game)(nullptr)) throw std::runtime_error("the core does not start: " + log_);
  retro_system_av_info info{};
  ZOOMLING_CORE_CALL(retro_get_system_av_info)(&info);
  // Supplies fps_, by which RunFrames divides.
  FrontendCallbacks::TakeAvInfo(info);
}

// The order mirrors the start. The pointer is cleared last because the core may still log while
// unloading.
LibretroFrontend::~LibretroFrontend() {
  ZOOMLING_CORE_CALL(retro_unload_game)();
  ZOOMLING_CORE_CALL(retro_deinit)();
  dlclose(module_);
  FrontendCallbacks::frontend = nullptr;
}

void LibretroFrontend::RunFrames(int count) {
  for (int frame = 0; frame < count; ++frame) {
    ZOOMLING_CORE_CALL(retro_run)();
    // Reads fps_ after the frame, so a rate the core announces during retro_run already counts for
    // that frame.
    seconds_ += 1.0 / fps_;
  }
}

// Stops at the first frame boundary at or past the given time: from 0 at 60 fps, 0.04 s takes
// three frames and ends at 0.05 s. A time already reached runs nothing.
void LibretroFrontend::RunUntil(double seconds) {
  while (seconds_ < seconds) RunFrames(1);
}

// The button stays down across frames until released with held false; its number must be below 32.
void LibretroFrontend::Hold(unsigned button, bool held) {
  if (held) {
    held_buttons_ |= 1U << button;
  } else {
    held_buttons_ &= ~(1U << button);
  }
}

// Press and release both reach the core at once, between frames, so it has to have registered its
// keyboard callback.
void LibretroFrontend::Tap(unsigned keycode, std::uint32_t character) {
  keyboard_(true, keycode, character, 0);
  keyboard_(false, keycode, 0, 0);
}

void LibretroFrontend::SetOption(const std::string& key, const std::string& value) {
  options_[key] = value;
  options_updated_ = true;
}

std::size_t LibretroFrontend::state_size() const { return ZOOMLING_CORE_CALL(retro_serialize_size)(); }

// Returns an empty vector when the core refuses to serialize.
std::vector<std::uint8_t> LibretroFrontend::Save() const {
  std::vector<std::uint8_t> state(state_size());
  if (!ZOOMLING_CORE_CALL(retro_serialize)(state.data(), state.size())) return {};
  return state;
}

bool LibretroFrontend::Load(const std::vector<std::uint8_t>& state) {
  return ZOOMLING_CORE_CALL(retro_unserialize)(state.data(), state.size());
}

std::filesystem::path BuiltCore() { return ZOOMLING_LIBRETRO_CORE_PATH; }

}  // namespace zoomling::testing
