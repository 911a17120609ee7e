#include "shell/platform/pc.h"

#include <stdexcept>
#include <utility>

namespace zoomling {
Pc::Pc(Host& host_of_pc, PcSettings pc_settings)
    : host(host_of_pc), settings(std::move(pc_settings)), costs_(&CostsOf(settings.machine)) {
  // A PC starts in text mode with an empty screen, grey on black, the cursor at the top left.
  video.graphics_mode = false;
  text = TextScreen{};
}

void Pc::EnterKeystroke(Keystroke keystroke) {
  if (keyboard.keystrokes.size() >= kKeyboardBufferSize) return;
  keyboard.keystrokes.push_back(keystroke);
}

void Pc::SwitchMachine(Machine machine) {
  settings.machine = machine;
  costs_ = &CostsOf(machine);
}

void PcBinding::NoneBound() { throw std::logic_error("no emulated PC is bound"); }

PcBinding::PcBinding(Pc& pc) : previous_(bound_) { bound_ = &pc; }

PcBinding::~PcBinding() { bound_ = previous_; }

}  // namespace zoomling
