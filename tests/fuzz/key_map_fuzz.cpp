// The real keyboard's keys and text as the emulated PC's keystrokes: every keystroke a key or a
// text gives can be written into a recording (it has a name, or is a character to type), and
// typing code page 437 text as UTF-8 gives exactly its bytes (NUL, shown as a blank, types one).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hosts/input/key_map.h"
#include "hosts/input/key_names.h"
#include "shell/platform/cp437.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

void RequireRecordable(zoomling::Keystroke keystroke) {
  const std::string name = zoomling::NameOfKeystroke(keystroke);
  if (name.empty()) {
    Require(!keystroke.extended);
    return;
  }
  const auto named = zoomling::KeystrokeFromName(name);
  Require(named && named->code == keystroke.code && named->extended == keystroke.extended);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  // The first three bytes as a key going down: which key (or none), its letter, Ctrl and Alt.
  zoomling::KeyDown key;
  constexpr int kKeyCount = static_cast<int>(zoomling::PcKey::kF12) + 1;
  if (data[0] < kKeyCount) key.key = static_cast<zoomling::PcKey>(data[0]);
  key.letter = static_cast<char>(data[1]);
  key.ctrl = (data[2] & 1) != 0;
  key.alt = (data[2] & 2) != 0;
  const zoomling::KeyDownMeaning meaning = zoomling::MeaningOfKeyDown(key);
  Require(!(meaning.keystroke && meaning.host_action != zoomling::HostKeyAction::kNone));
  if (meaning.keystroke) RequireRecordable(*meaning.keystroke);

  const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);
  for (const zoomling::Keystroke keystroke : zoomling::KeystrokesOfText(text)) RequireRecordable(keystroke);

  const auto typed = zoomling::KeystrokesOfText(zoomling::Cp437ToUtf8(text));
  Require(typed.size() == text.size());
  for (std::size_t index = 0; index < typed.size(); ++index) {
    const auto code = text[index] == '\0' ? std::uint8_t{' '} : static_cast<std::uint8_t>(text[index]);
    Require(!typed[index].extended && typed[index].code == code);
  }
  return 0;
}
