#include "hosts/launcher/output_check.h"

#include <set>

#include "base/replacing_file.h"
#include "hosts/environment/environment.h"

namespace zoomling {

void CheckOutputs(const std::vector<NamedOutput>& outputs, const std::string& script_path, const Script& script) {
  const std::string script_name = "ZOOMLING_SCRIPT=" + script_path;
  std::vector<NamedOutput> earlier = {{script_name, script_path}};
  auto check = [&](const std::string& name, const std::string& path) {
    for (const NamedOutput& other : earlier) {
      if (!other.path.empty() && SameReplacedFile(path, other.path)) {
        throw EnvironmentError(name + ": is the same file as " + other.variable);
      }
    }
    const std::string error = CheckOutputPath(path);
    if (!error.empty()) throw EnvironmentError(name + ": cannot write it: " + error);
  };
  for (const NamedOutput& output : outputs) {
    if (output.path.empty()) continue;
    const std::string name = output.variable + "=" + output.path;
    check(name, output.path);
    earlier.push_back({name, output.path});
  }
  std::set<std::string> checked;
  for (const ScriptCommand& command : script.commands) {
    if (command.path.empty() || !checked.insert(command.path).second) continue;
    check(script_name + ": line " + std::to_string(command.line_number) + ": " + command.path, command.path);
  }
}

}  // namespace zoomling
