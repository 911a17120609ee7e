#pragma once
// The launcher's options, taken off the command line before the game sees what is left: its own
// two numbers, which reach it untouched.

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zoomling {

inline constexpr std::string_view kOptionPrefix = "--";

struct CommandLine {
  bool help = false;
  bool version = false;
  std::map<std::string, std::string, std::less<>> values;  // by the variable each option stands for
  std::vector<std::string> game_arguments;                 // the program's name, then the game's own
};

// An option that does not exist or is not written as its kind wants; what() says which.
class CommandLineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Options are the arguments that start with "--"; a lone "--" ends them. Anything else (a
// negative number among them) is the game's. Throws CommandLineError.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// What --help prints: the usage and every option, one a line.
std::string CommandLineHelp();
// What --version prints.
std::string VersionText();

}  // namespace zoomling
