/*
 * Escapes text byte by byte for display, and writes text straight to the stderr descriptor.
 */
#include "base/terminal_text.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace zoomling {

std::string ForTerminal(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char byte : text) {
    const auto code = static_cast<unsigned char>(byte);
    // The backslash is escaped too, as \x5C, so a literal \x0A in the input cannot pass for an
    // escaped newline.
    if (code >= 0x20 && code < 0x7F && code != '\\') {
      shown += byte;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", code);
      shown += escaped;
    }
  }
  return shown;
}

void WriteToStderr(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // nowhere left to say it
    // write may take only part of the text; the rest goes round again.
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace zoomling
