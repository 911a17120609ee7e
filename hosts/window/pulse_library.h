#pragma once
// libpulse, loaded when the window host plays sound through a PulseAudio server rather than when
// the program starts: the headless host never maps it. Its functions are reached through the
// pointers below, each named once in the list.

#include <pulse/pulseaudio.h>

#include <string>

// Every libpulse function the window host calls, without its prefix.
#define ZOOMLING_PULSE_FUNCTIONS(X) \
  X(context_connect)                \
  X(context_disconnect)             \
  X(context_errno)                  \
  X(context_get_state)              \
  X(context_new)                    \
  X(context_unref)                  \
  X(mainloop_dispatch)              \
  X(mainloop_free)                  \
  X(mainloop_get_api)               \
  X(mainloop_iterate)               \
  X(mainloop_new)                   \
  X(mainloop_poll)                  \
  X(mainloop_prepare)               \
  X(operation_get_state)            \
  X(operation_unref)                \
  X(stream_connect_playback)        \
  X(stream_disconnect)              \
  X(stream_get_state)               \
  X(stream_get_timing_info)         \
  X(stream_new)                     \
  X(stream_unref)                   \
  X(stream_update_timing_info)      \
  X(stream_write)                   \
  X(strerror)

namespace zoomling {

struct PulseFunctions {
#define ZOOMLING_PULSE_POINTER(name) decltype(&::pa_##name) name = nullptr;
  ZOOMLING_PULSE_FUNCTIONS(ZOOMLING_PULSE_POINTER)
#undef ZOOMLING_PULSE_POINTER
};

// Loads the library, once: nullptr, with the reason, when it or one of its functions is missing.
const PulseFunctions* LoadPulse(std::string& error);

}  // namespace zoomling
