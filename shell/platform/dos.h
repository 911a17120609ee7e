#pragma once
// Command line, working directory, memory and ending the program.

#include <cstdint>
#include <string>

namespace zoomling {

int ParamCount();
std::string ParamStr(int index);  // 0 is the program; at most 255 bytes
std::string GetDir();
// A file name as DOS finds it: a relative one is taken from the current directory.
std::string DosPath(const std::string& name);
std::int64_t MemAvail();  // free heap, bytes
std::int64_t MaxAvail();  // largest block that can be allocated, bytes
[[noreturn]] void Halt(int exit_status);

}  // namespace zoomling
