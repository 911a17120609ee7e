#include "shell/platform/dos.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/heap.h>
#else
#include <malloc.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "shell/platform/pc.h"
#include "shell/platform/program_exit.h"

namespace zoomling {
namespace {

constexpr std::size_t kLongestText = 255;

#ifdef __EMSCRIPTEN__
// WebAssembly's memory only grows, up to its limit; its heap keeps no count of free chunks.
std::int64_t SystemAvailableBytes() {
  return static_cast<std::int64_t>(emscripten_get_heap_max() - emscripten_get_heap_size());
}

std::int64_t HeapFreeBytes() { return 0; }
#else
constexpr std::int64_t kBytesPerKilobyte = 1024;

// What the system can still hand the process: /proc/meminfo's MemAvailable (free memory plus
// caches the kernel would give up). Zero when it cannot be read.
std::int64_t SystemAvailableBytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  std::int64_t kilobytes = 0;
  std::string unit;
  while (meminfo >> name >> kilobytes >> unit) {
    if (name == "MemAvailable:") return kilobytes * kBytesPerKilobyte;
  }
  return 0;
}

// Bytes already in the heap and free for reuse (glibc's free chunks).
std::int64_t HeapFreeBytes() { return static_cast<std::int64_t>(mallinfo2().fordblks); }
#endif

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
  const std::string& directory_set = ThePc().settings.current_directory;
  if (!directory_set.empty()) return directory_set;
  std::error_code error;
  std::filesystem::path directory = std::filesystem::current_path(error);
  return error ? std::string() : directory.string();
}

std::string DosPath(const std::string& name) {
  const std::filesystem::path path(name);
  if (path.is_absolute()) return name;
  const std::string& directory = ThePc().settings.current_directory;
  return directory.empty() ? name : (std::filesystem::path(directory) / path).string();
}

// Free memory is what the heap holds free plus what the system can still give.
std::int64_t MemAvail() {
  Spend(Cost::kLibraryCall);
  return HeapFreeBytes() + SystemAvailableBytes();
}

// A large allocation is served by fresh pages from the system, a small one perhaps from the heap's
// free chunks: one block can be as large as the larger of the two.
std::int64_t MaxAvail() {
  Spend(Cost::kLibraryCall);
  return std::max(HeapFreeBytes(), SystemAvailableBytes());
}

void Halt(int exit_status) { throw ProgramExit{exit_status}; }

}  // namespace zoomling
