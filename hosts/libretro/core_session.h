#pragma once
// One session of the game in the core: the program runs in a coroutine of its own, which each
// frame resumes until the game reaches the next displayed frame in virtual time. Loading a save
// state starts a new session that runs the state's recording again, silently, to its frame.

#include <boost/context/fiber.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hosts/libretro/core_host.h"
#include "hosts/libretro/session_recording.h"
#include "shell/platform/pc.h"

namespace zoomling {

// A frame as the frontend takes it: 0x00RRGGBB pixels, row by row.
struct CoreFrame {
  int width = 0;
  int height = 0;
  int refresh_rate_hz = 0;
  std::vector<std::uint32_t> pixels;
};

class CoreSession {
 public:
  // Starts at the beginning, or runs the recording again to its frame (as it was when the state
  // was saved). current_directory is DOS's; the game's own files live there.
  CoreSession(SessionRecording recording, std::string current_directory);
  CoreSession(const CoreSession&) = delete;
  CoreSession& operator=(const CoreSession&) = delete;
  // Ends the program where it stands, as closing a window does.
  ~CoreSession();

  // Offers the keystrokes at the game's moment, then runs it to its next displayed frame.
  void RunFrame(const std::vector<Keystroke>& keystrokes);
  // The frame the game stands at (the last one it showed, once it has ended).
  const CoreFrame& frame() const { return frame_; }
  // The speaker's sound since the last call, up to the frame's moment, at full scale.
  void TakeSound(std::vector<std::int16_t>& samples);
  bool ended() const { return ended_; }
  int exit_status() const { return exit_status_; }
  // The game shows the text screen (the help, the prompts), where the pads turn pages.
  bool text_screen() const { return text_screen_; }
  std::uint64_t frame_us() const { return frame_us_; }

  SessionRecording recording() const;

 private:
  void Resume();
  void SwitchToGame();
  void SwitchToCore();  // on the game's stack
  void Compose();

  SessionStart start_;
  std::string current_directory_;
  CoreHost host_;
  boost::context::fiber game_;
  boost::context::fiber core_;  // where the game returns to when it stands at a frame
  const void* game_stack_bottom_ = nullptr;
  std::size_t game_stack_size_ = 0;
  const void* core_stack_bottom_ = nullptr;
  std::size_t core_stack_size_ = 0;
  CoreFrame frame_;
  std::uint64_t frame_us_ = 0;
  bool started_ = false;
  bool ended_ = false;
  int exit_status_ = 0;
  bool text_screen_ = false;
};

}  // namespace zoomling
