/*
 * Hands queued keystrokes to the program one code at a time, charging each poll as a BIOS call so
 * that virtual time moves on and the host can deliver more.
 */
#include "shell/platform/keyboard.h"

#include "shell/platform/clock.h"
#include "shell/platform/exit_status.h"
#include "shell/platform/invariant.h"
#include "shell/platform/pc.h"
#include "shell/platform/program_exit.h"

namespace zoomling {
namespace {

bool CodeWaiting(const Pc& pc) {
  CheckInvariant(pc.keyboard.keystrokes.size() <= kKeyboardBufferSize, "the keyboard buffer holds more than 15 keys");
  return pc.keyboard.scan_code_pending || !pc.keyboard.keystrokes.empty();
}

}  // namespace

bool KeyPressed() {
  Pc& pc = ThePc();
  pc.Spend(Cost::kBiosCall);
  return CodeWaiting(pc);
}

std::uint8_t ReadKey() {
  Pc& pc = ThePc();
  while (!CodeWaiting(pc)) {
    // Checked on every pass, since an empty buffer that nothing can fill would keep this loop
    // running.
    if (!pc.host.KeystrokesMayArrive(pc)) throw ProgramExit{kNoKeystrokeCanArriveStatus};
    pc.Spend(Cost::kBiosCall);
  }
  pc.Spend(Cost::kBiosCall);
  std::uint8_t code = 0;
  KeyboardBuffer& keyboard = pc.keyboard;
  // A held scan code goes out before the next queued keystroke, keeping an extended key's two
  // codes together.
  if (keyboard.scan_code_pending) {
    code = keyboard.pending_scan_code;
    keyboard.scan_code_pending = false;
  } else {
    const Keystroke keystroke = keyboard.keystrokes.front();
    keyboard.keystrokes.pop_front();
    if (keystroke.extended) {
      // Here code stays 0: an extended keystroke with code 72 reads as 0, then 72 on the next
      // call.
      keyboard.scan_code_pending = true;
      keyboard.pending_scan_code = keystroke.code;
    } else {
      code = keystroke.code;
    }
  }
  pc.host.KeyRead(pc, code);
  return code;
}

}  // namespace zoomling
