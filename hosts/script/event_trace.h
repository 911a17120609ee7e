#pragma once
// The trace of a run (ZOOMLING_TRACE): one line per event of the machine, "MS EVENT [VALUES]",
// MS with three decimals. It appears whole when the run ends.

#include <cstdint>
#include <string>

#include "base/replacing_file.h"

namespace zoomling {

class Pc;

// "1234.500": milliseconds with three decimals.
std::string Milliseconds(std::uint64_t time_us);

class EventTrace {
 public:
  // False, with error() telling why, when its file cannot be opened.
  bool Create(const std::string& path);
  bool active() const { return file_.stream() != nullptr; }
  const std::string& error() const { return file_.error(); }

  void SpeakerChanged(const Pc& pc);
  void ModeEntered(const Pc& pc);
  void KeyRead(const Pc& pc, std::uint8_t code);
  // The run's last event; then the trace is put in place. False when it could not be written.
  bool Exit(const Pc& pc, int exit_status);

 private:
  void Write(std::uint64_t time_us, const char* event);

  ReplacingFile file_;
};

}  // namespace zoomling
