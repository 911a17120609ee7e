#pragma once
// What the program says on stderr: one whole line at a time, so that lines said by different
// threads never mix, and outside input it quotes (a script line, a variable's value, a path) made
// safe first. Control bytes and bytes beyond ASCII are shown as \xNN, so none reaches the terminal raw.

#include <sstream>
#include <string>
#include <string_view>

namespace zoomling {

std::string ForTerminal(std::string_view text);

// Writes text to stderr whole, past any buffer, allocating nothing: safe where nothing more may be
// done before the process ends.
void WriteToStderr(std::string_view text);

// The parts, as a stream writes them, and a newline, as one line on stderr.
template <typename... Parts>
void SayOnStderr(const Parts&... parts) {
  std::ostringstream line;
  (line << ... << parts) << '\n';
  WriteToStderr(line.str());
}

}  // namespace zoomling
