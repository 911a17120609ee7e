#pragma once
// `zoomer --verify`: a recording replayed headless, as fast as the computer goes, to the end of
// its match, and the outcome printed for anyone to check.

#include <string>

#include "shell/platform/host.h"
#include "shell/platform/pc.h"

namespace zoomling {

inline constexpr int kUnverifiedStatus = 1;  // the recording ends before its match does

// Returns the exit status: 0 with the outcome on stdout, kUnverifiedStatus when the recording
// ends mid-match, kBadSetupStatus (a line on stderr) when it cannot be read. Writes no file.
// shipped_description: the game's own file_id.diz (empty: the one installed with the program,
// or beside it).
int VerifyRecording(const std::string& link_or_file, bool json, PcSettings settings, void (*program)(),
                    MatchReading (*read_match)(), const std::string& shipped_description = {});

}  // namespace zoomling
