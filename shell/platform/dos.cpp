#include "shell/platform/dos.h"

#include <filesystem>
#include <string>
#include <string_view>

#include "shell/platform/pc.h"
#include "shell/platform/program_exit.h"

namespace zoomling {
namespace {

constexpr std::size_t kLongestText = 255;

// DOS's current directory on the emulated PC: the game's folder on its hard disk. Where the host
// keeps that folder's files is its own affair (PcSettings::current_directory).
constexpr std::string_view kDosCurrentDirectory = "C:\\ZOOMLING";

// What the loaded program takes of the memory DOS leaves free: DOS's program segment prefix, the
// code (the game, its units and the graphics unit), the five drivers and four fonts linked into
// it, the data segment and the stack. The rest is the heap, from which the graphics unit takes a
// buffer for its fills while graphics are started.
constexpr std::int64_t kProgramPrefix_bytes = 256;
constexpr std::int64_t kCode_bytes = 46 * kBytesPerKilobyte;
constexpr std::int64_t kLinkedDrivers_bytes = 31 * kBytesPerKilobyte;
constexpr std::int64_t kLinkedFonts_bytes = 53 * kBytesPerKilobyte;
constexpr std::int64_t kData_bytes = 12 * kBytesPerKilobyte;
constexpr std::int64_t kStack_bytes = 16 * kBytesPerKilobyte;
constexpr std::int64_t kProgram_bytes =
    kProgramPrefix_bytes + kCode_bytes + kLinkedDrivers_bytes + kLinkedFonts_bytes + kData_bytes + kStack_bytes;
constexpr std::int64_t kGraphicsBuffer_bytes = 4 * kBytesPerKilobyte;

// The heap is one free block above the graphics buffer: the game allocates nothing else.
std::int64_t HeapFree_bytes() {
  const Pc& pc = ThePc();
  return DosFreeMemoryOf_bytes(pc.settings.machine) - kProgram_bytes -
         (pc.graphics.initialised ? kGraphicsBuffer_bytes : 0);
}

}  // namespace

int ParamCount() {
  Spend(Cost::kLibraryCall);
  const auto& arguments = ThePc().settings.arguments;
  return arguments.empty() ? 0 : static_cast<int>(arguments.size()) - 1;
}

std::string ParamStr(int index) {
  Spend(Cost::kLibraryCall);
  const auto& arguments = ThePc().settings.arguments;
  if (index < 0 || static_cast<std::size_t>(index) >= arguments.size()) return {};
  return arguments[static_cast<std::size_t>(index)].substr(0, kLongestText);
}

std::string GetDir() {
  Spend(Cost::kDosCall);
  return std::string(kDosCurrentDirectory);
}

std::string DosPath(const std::string& name) {
  const std::filesystem::path path(name);
  if (path.is_absolute()) return name;
  const std::string& directory = ThePc().settings.current_directory;
  return directory.empty() ? name : (std::filesystem::path(directory) / path).string();
}

std::int64_t MemAvail() {
  Spend(Cost::kLibraryCall);
  return HeapFree_bytes();
}

std::int64_t MaxAvail() {
  Spend(Cost::kLibraryCall);
  return HeapFree_bytes();
}

void Halt(int exit_status) { throw ProgramExit{exit_status}; }

}  // namespace zoomling
