// The names of keystrokes: whatever a name gives has a name that gives it again, and every named
// keystroke is found under its name.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hosts/input/key_names.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

bool Same(zoomling::Keystroke a, zoomling::Keystroke b) { return a.code == b.code && a.extended == b.extended; }

void RequireNamedBothWays(zoomling::Keystroke keystroke) {
  const std::string name = zoomling::NameOfKeystroke(keystroke);
  if (name.empty()) return;
  const auto found = zoomling::KeystrokeFromName(name);
  Require(found.has_value() && Same(*found, keystroke));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  if (const auto keystroke = zoomling::KeystrokeFromName(name)) {
    const std::string canonical = zoomling::NameOfKeystroke(*keystroke);
    Require(!canonical.empty());
    RequireNamedBothWays(*keystroke);
  }
  // The first two bytes as a keystroke, whichever it is.
  if (size >= 2) RequireNamedBothWays({data[0], (data[1] & 1) != 0});
  return 0;
}
