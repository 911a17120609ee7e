#pragma once
// Every output path of a run checked before the program starts, so that a bad one is told at once
// instead of being found lost at the end.

#include <string>
#include <vector>

#include "base/replacing_file.h"
#include "hosts/script/script.h"

namespace zoomling {

struct NamedOutput {
  std::string variable;  // ZOOMLING_TRACE ...
  std::string path;      // empty: not written
  StaleTemporaries stale = StaleTemporaries::kRemove;
};

// Throws EnvironmentError, naming the variable or the script's line, when a path cannot take its
// output, or when an output would be the script's file or another output's (the script's pictures
// may share a file with each other), or when a script's file would not stay below the current
// folder.
void CheckOutputs(const std::vector<NamedOutput>& outputs, const std::string& script_path, const Script& script);

}  // namespace zoomling
