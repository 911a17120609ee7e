#pragma once
// Command line, working directory, memory and ending the program.

#include <cstdint>
#include <string>

namespace zoomling {

int ParamCount();
std::string ParamStr(int index);  // 0 is the program; at most 255 bytes
std::string GetDir();             // DOS's current directory, a DOS path such as C:\ZOOMLING
// A file name as the host finds it: a relative one is taken from the host's folder that holds
// DOS's current directory.
std::string DosPath(const std::string& name);
std::int64_t MemAvail();  // free heap of the loaded program in conventional memory, bytes
std::int64_t MaxAvail();  // largest block of that heap that can be allocated, bytes
[[noreturn]] void Halt(int exit_status);

}  // namespace zoomling
