#include "hosts/window/window_display_loss.h"

#include <unistd.h>

#include <cstdio>

#include "base/runtime_library.h"
#include "base/terminal_text.h"

namespace zoomling {
namespace {

// Xlib's hook for a connection that is gone, as the library declares it (its Display is opaque here).
using IoErrorHandler = int (*)(void* display);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler handler);

void (*saved_last_words)() = nullptr;

// Xlib would end the process with status 1 after this returns, so it never returns.
int OnDisplayLost(void*) {
  if (saved_last_words != nullptr) saved_last_words();
  WriteToStderr("window: the connection to the display was lost; the run ends\n");
  _exit(kDisplayLostStatus);
}

}  // namespace

void EndRunWhenDisplayIsLost(void (*last_words)()) {
  saved_last_words = last_words;
  // Only where the video system has loaded Xlib is there a connection to lose.
  RuntimeLibrary xlib("libX11.so.6", RuntimeLibrary::Opening::kIfLoadedAlready);
  SetIoErrorHandler set_handler = nullptr;
  xlib.Find("XSetIOErrorHandler", set_handler);
  if (set_handler != nullptr) set_handler(OnDisplayLost);
}

}  // namespace zoomling
