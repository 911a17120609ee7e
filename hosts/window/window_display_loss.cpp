#include "hosts/window/window_display_loss.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

namespace zoomling {
namespace {

// Xlib's hook for a connection that is gone, as the library declares it (its Display is opaque here).
using IoErrorHandler = int (*)(void* display);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler handler);

void (*saved_last_words)() = nullptr;

// Xlib would end the process with status 1 after this returns, so it never returns.
int OnDisplayLost(void*) {
  if (saved_last_words != nullptr) saved_last_words();
  std::fputs("window: the connection to the display was lost; the run ends\n", stderr);
  std::fflush(stderr);
  _exit(kDisplayLostStatus);
}

}  // namespace

void EndRunWhenDisplayIsLost(void (*last_words)()) {
  saved_last_words = last_words;
  // Only where the video system has loaded Xlib is there a connection to lose.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  const auto set_handler = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
  if (set_handler != nullptr) set_handler(OnDisplayLost);
  dlclose(xlib);
}

}  // namespace zoomling
