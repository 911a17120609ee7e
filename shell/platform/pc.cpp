#include "shell/platform/pc.h"

#include <stdexcept>
#include <utility>

namespace zoomling {
namespace {

// The one machine the platform services act on; PcBinding sets and restores it.
Pc* bound_pc = nullptr;

}  // namespace

Pc::Pc(Host& host_of_pc, PcSettings pc_settings) : host(host_of_pc), settings(std::move(pc_settings)) {
  // A PC starts in text mode with an empty screen, grey on black, the cursor at the top left.
  video.graphics_mode = false;
  text = TextScreen{};
}

void Pc::AdvanceBy(std::uint64_t elapsed_us) {
  now_us += elapsed_us;
  host.AdvanceTo(*this);
}

void Pc::EnterKeystroke(Keystroke keystroke) {
  if (keyboard.keystrokes.size() >= kKeyboardBufferSize) return;
  keyboard.keystrokes.push_back(keystroke);
}

Pc& ThePc() {
  if (bound_pc == nullptr) throw std::logic_error("no emulated PC is bound");
  return *bound_pc;
}

PcBinding::PcBinding(Pc& pc) : previous_(bound_pc) { bound_pc = &pc; }

PcBinding::~PcBinding() { bound_pc = previous_; }

}  // namespace zoomling
