/*
 * Throws EnvironmentError at the first path that fails, taking the named outputs in their order
 * and then the script's files. A path is first compared with the script's own and with the named
 * outputs before it, and only then put to CheckOutputPath.
 */
#include "hosts/launcher/output_check.h"

#include <set>

#include "base/replacing_file.h"
#include "base/terminal_text.h"
#include "hosts/environment/environment.h"

namespace zoomling {

void CheckOutputs(const std::vector<NamedOutput>& outputs, const std::string& script_path, const Script& script) {
  const std::string script_name = "ZOOMLING_SCRIPT=" + ForTerminal(script_path);
  // The script's path may be empty, when there is none; the loop below passes over it.
  std::vector<NamedOutput> earlier = {{script_name, script_path}};
  auto check = [&](const std::string& name, const std::string& path, StaleTemporaries stale) {
    for (const NamedOutput& other : earlier) {
      if (!other.path.empty() && SameReplacedFile(path, other.path)) {
        throw EnvironmentError(name + ": is the same file as " + other.variable);
      }
    }
    const std::string error = CheckOutputPath(path, stale);
    if (!error.empty()) throw EnvironmentError(name + ": cannot write it: " + error);
  };
  for (const NamedOutput& output : outputs) {
    if (output.path.empty()) continue;
    const std::string name = output.variable + "=" + ForTerminal(output.path);
    check(name, output.path, output.stale);
    earlier.push_back({name, output.path});
  }
  // The script's files never join `earlier`. A path listed twice is checked once, and an error
  // names the line of its first entry.
  std::set<std::string> checked;
  for (const ScriptFile& file : script.files) {
    if (!checked.insert(file.path).second) continue;
    const std::string name = script_name + ": line " + std::to_string(file.line_number) + ": " + ForTerminal(file.path);
    if (const std::string outside = WhyNotBelowCurrentFolder(file.path); !outside.empty()) {
      throw EnvironmentError(name + ": " + outside);
    }
    check(name, file.path, StaleTemporaries::kRemove);
  }
}

}  // namespace zoomling
