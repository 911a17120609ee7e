#pragma once
// A script played on the machine: each command takes effect as virtual time reaches it.
// Keystrokes enter the buffer, shots and screen dumps see the screen as it stands at their own
// time, and quit ends the run.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>

#include "hosts/script/script.h"

namespace zoomling {

class Pc;

class ScriptPlayer {
 public:
  static constexpr std::uint64_t kNever_us = std::numeric_limits<std::uint64_t>::max();

  // Hands a scripted keystroke to the machine (by default straight into its buffer).
  using Delivery = std::function<void(Pc& pc, Keystroke keystroke)>;

  ScriptPlayer() = default;
  // host_name starts the lines on stderr about files that could not be written.
  ScriptPlayer(Script script, const char* host_name, Delivery delivery = nullptr)
      : script_(std::move(script)), host_name_(host_name), delivery_(std::move(delivery)) {}

  // Carries out, in file order, every command due by until_us; quit throws ProgramExit{0} at its
  // own time.
  void PlayUntil(Pc& pc, std::uint64_t until_us);

  // When the next command is due; kNever_us once every command has been carried out.
  std::uint64_t next_time_us() const { return used_up() ? kNever_us : script_.commands[next_command_].time_us; }
  bool used_up() const { return next_command_ >= script_.commands.size(); }
  // A shot or a screen dump could not be written (its line on stderr said why).
  bool output_lost() const { return output_lost_; }

 private:
  Script script_;
  const char* host_name_ = "";
  Delivery delivery_;
  std::size_t next_command_ = 0;
  std::size_t next_keystroke_ = 0;
  std::size_t next_file_ = 0;
  std::size_t next_machine_ = 0;
  bool output_lost_ = false;
};

}  // namespace zoomling
