#pragma once
// A libretro frontend of the tests' own, with no display and no audio device: it loads the built
// core, runs it frame by frame, keeps the frames and the sound, and plays the pad and keyboard.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace zoomling::testing {

struct CoreFrame {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB
  std::uint32_t At(unsigned x, unsigned y) const { return pixels[y * width + x]; }
};

class LibretroFrontend {
 public:
  // The core, its save directory, and core options that differ from its defaults.
  LibretroFrontend(const std::filesystem::path& core, const std::filesystem::path& save_directory,
                   std::map<std::string, std::string> options = {});
  LibretroFrontend(const LibretroFrontend&) = delete;
  LibretroFrontend& operator=(const LibretroFrontend&) = delete;
  ~LibretroFrontend();

  void RunFrames(int count);
  // Runs until the displayed frames add up to this much time since the start.
  void RunUntil(double seconds);
  double seconds() const { return seconds_; }  // the time the frames shown so far stand for
  double fps() const { return fps_; }
  unsigned base_width() const { return base_width_; }
  unsigned base_height() const { return base_height_; }
  float aspect() const { return aspect_; }

  const CoreFrame& frame() const { return frame_; }
  // Every sample so far, the left channel (the right is the same).
  const std::vector<std::int16_t>& samples() const { return samples_; }
  bool stereo_alike() const { return stereo_alike_; }
  bool shutdown_requested() const { return shutdown_requested_; }

  // Held until let go: a RetroPad button of port 0 (RETRO_DEVICE_ID_JOYPAD_*).
  void Hold(unsigned button, bool held);
  // A key pressed and let go (RETROK_*), with the character it types.
  void Tap(unsigned keycode, std::uint32_t character = 0);
  void SetOption(const std::string& key, const std::string& value);

  std::size_t state_size() const;
  std::vector<std::uint8_t> Save() const;  // empty when the core refuses
  bool Load(const std::vector<std::uint8_t>& state);

  // What the core told the frontend's log.
  const std::string& log() const { return log_; }

 private:
  friend struct FrontendCallbacks;
  void* module_ = nullptr;
  std::string save_directory_;
  std::map<std::string, std::string> options_;
  bool options_updated_ = false;
  void (*keyboard_)(bool, unsigned, std::uint32_t, std::uint16_t) = nullptr;
  std::uint32_t held_buttons_ = 0;
  double seconds_ = 0;
  double fps_ = 0;
  unsigned base_width_ = 0;
  unsigned base_height_ = 0;
  float aspect_ = 0;
  CoreFrame frame_;
  std::vector<std::int16_t> samples_;
  bool stereo_alike_ = true;
  bool shutdown_requested_ = false;
  std::string log_;
};

// The built core.
std::filesystem::path BuiltCore();

}  // namespace zoomling::testing
