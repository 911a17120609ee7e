#pragma once
// A window whose display goes away (the X server ends, the connection drops) cannot go on. The run
// then ends at once with a status of its own, after a last chance to save what can be saved.

#include "shell/platform/exit_status.h"

namespace zoomling {

// From now on a lost display calls last_words (which may be null), says so on stderr and ends the
// process with kDisplayLostStatus. Called once the video system is up.
void EndRunWhenDisplayIsLost(void (*last_words)());

}  // namespace zoomling
