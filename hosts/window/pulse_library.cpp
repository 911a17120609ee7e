#include "hosts/window/pulse_library.h"

#include "base/runtime_library.h"

namespace zoomling {
namespace {

// The name libpulse's runtime library goes by on every Linux system.
constexpr char kPulseLibraryName[] = "libpulse.so.0";

void FindEach(RuntimeLibrary& library, PulseFunctions& functions) {
#define ZOOMLING_PULSE_FIND(name) library.Find("pa_" #name, functions.name);
  ZOOMLING_PULSE_FUNCTIONS(ZOOMLING_PULSE_FIND)
#undef ZOOMLING_PULSE_FIND
}

}  // namespace

const PulseFunctions* LoadPulse(std::string& error) {
  static const RuntimeFunctions<PulseFunctions> pulse(kPulseLibraryName, FindEach);
  if (pulse.functions() == nullptr) error = pulse.error();
  return pulse.functions();
}

}  // namespace zoomling
