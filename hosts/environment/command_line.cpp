/*
 * Sorts the command line into host settings and arguments for the game, and builds the help and
 * version texts. ParseCommandLine passes each option to TakeOption, which finds it in the table
 * from HostSettings and stores its value under the variable it stands for. The help is built from
 * the same table, so a new row with an option appears in both.
 */
#include "hosts/environment/command_line.h"

#include <algorithm>
#include <string_view>

#include "hosts/environment/environment.h"

namespace zoomling {
namespace {

constexpr std::size_t kHelpColumn = 28;

const HostSetting* FindOption(std::string_view option) {
  for (const HostSetting& setting : HostSettings()) {
    if (setting.option == option) return &setting;
  }
  return nullptr;
}

void TakeOption(std::string_view argument, CommandLine& line) {
  // Only the first equals sign splits, so "--record=a=b" has the value "a=b".
  const std::size_t equals = argument.find('=');
  const std::string_view option = argument.substr(0, equals);
  const bool has_value = equals != std::string_view::npos;
  // With a value attached, as in "--help=1", the word falls through to the table and is refused as
  // unknown.
  if (!has_value && option == "--help") {
    line.help = true;
    return;
  }
  if (!has_value && option == "--version") {
    line.version = true;
    return;
  }
  const HostSetting* setting = FindOption(option);
  if (setting == nullptr) throw CommandLineError("unknown option " + std::string(option));
  std::string value;
  if (setting->value_name.empty()) {
    // A switch takes no value, but one that sets a 0-or-1 variable may be turned off again.
    if (has_value && setting->switch_value != "1") {
      throw CommandLineError(std::string(option) + " takes no value");
    }
    // "--fullscreen" stores "1" and "--fullscreen=0" stores "0", while "--headless=0" was refused
    // above because its switch value is "headless".
    value = has_value ? std::string(argument.substr(equals + 1)) : std::string(setting->switch_value);
  } else {
    if (!has_value) {
      throw CommandLineError(std::string(option) + " wants a value: " + std::string(option) + "=" +
                             std::string(setting->value_name));
    }
    value = argument.substr(equals + 1);
  }
  // The last option for a variable wins: "--host=window --headless" leaves ZOOMLING_HOST at
  // "headless".
  line.values.insert_or_assign(std::string(setting->variable), std::move(value));
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool options_ended = false;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    // The first argument is the program's name and is kept whatever it looks like. After a lone
    // "--", which is itself dropped, everything goes to the game, even a second "--".
    if (index == 0 || options_ended || !argument.starts_with(kOptionPrefix)) {
      line.game_arguments.push_back(argument);
    } else if (argument == kOptionPrefix) {
      options_ended = true;
    } else {
      TakeOption(argument, line);
    }
  }
  return line;
}

std::string CommandLineHelp() {
  std::string text =
      "Usage: zoomer [OPTION]... [DELAY PRECISION]\n"
      "Zoomling, an arcade game of thrust and gravity. DELAY is the pause per frame in ms (default 50),\n"
      "PRECISION the motion's precision (default 2.0). Each option stands for the variable of its name\n"
      "(--video-height for ZOOMLING_VIDEO_HEIGHT) and wins over it; a variable wins over the settings file.\n\n";
  auto add = [&](std::string left, std::string_view help) {
    // At least one blank always follows the left part, so a name longer than the column pushes its
    // help text along instead of touching it.
    left.resize(std::max(left.size() + 1, kHelpColumn), ' ');
    text += "  " + left + std::string(help) + "\n";
  };
  for (const HostSetting& setting : HostSettings()) {
    // A variable without an option of its own: --replay, which takes links too, stands for it.
    if (setting.option.empty()) continue;
    std::string left(setting.option);
    if (!setting.value_name.empty()) left += "=" + std::string(setting.value_name);
    add(left, setting.help);
  }
  add("--replay=LINK-OR-FILE", "play a replay link or a recording's file (or --replay LINK-OR-FILE)");
  add("--verify=LINK-OR-FILE", "replay it headless and print its outcome; --json: as JSON");
  add("--help", "print this and exit");
  add("--version", "print the version and exit");
  return text;
}

// The pieces are joined at compile time, so ZOOMLING_VERSION has to be a macro for a string
// literal.
std::string VersionText() { return "zoomer (Zoomling) " ZOOMLING_VERSION "\n"; }

}  // namespace zoomling
