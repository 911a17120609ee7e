#include "base/program_file.h"

#include <sys/auxv.h>

#include <system_error>

namespace zoomling {

// Without /proc (a bare chroot), the name the program was started by still leads to it.
std::optional<std::filesystem::path> ThisProgramFile() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return program;
  const auto* started_as = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (started_as == nullptr) return std::nullopt;
  program = std::filesystem::canonical(started_as, error);
  if (error) return std::nullopt;
  return program;
}

}  // namespace zoomling
