/*
 * Turns the text of a script into a list of timed commands. ParseScript cuts the text into lines,
 * skips blank lines and comments, and hands each remaining line to a LineParser, which reads a
 * time, a command word and that command's arguments. The script and the latest time seen are
 * shared by reference across lines, which is how times are kept from running backwards. The first
 * error throws a ScriptError that names the line, so no partial script is returned.
 */
#include "hosts/common/script.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "hosts/common/environment.h"
#include "hosts/common/key_names.h"
#include "shell/platform/cp437.h"
#include "shell/platform/time_units.h"

namespace zoomling {
namespace {
constexpr int kFractionDigits = 3;  // a microsecond is the finest time there is
// A virtual century is far beyond any run; larger times are typing mistakes.
constexpr std::uint64_t kLatestTime_ms = 100ull * 365 * kMicrosecondsPerDay / kMicrosecondsPerMillisecond;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Splits off the first word; text keeps what follows it, from the blank after it.
std::string_view TakeWord(std::string_view& text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  std::size_t end = 0;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

// Whole and fractional milliseconds are read apart as integers, so nothing is rounded: "1234.5"
// gives 1234 * 1000 + 500 = 1234500. A point needs digits on both sides, so ".5" and "5." are
// refused.
std::optional<std::uint64_t> ParseTime_us(std::string_view text) {
  const std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() || (point != std::string_view::npos && fraction.empty())) return std::nullopt;
  if (fraction.size() > kFractionDigits) return std::nullopt;
  std::uint64_t milliseconds = 0;
  for (char digit : whole) {
    if (digit < '0' || digit > '9') return std::nullopt;
    milliseconds = milliseconds * 10 + static_cast<std::uint64_t>(digit - '0');
    // Tested after each digit, so a long row of digits is refused before the product can wrap
    // around.
    if (milliseconds > kLatestTime_ms) return std::nullopt;
  }
  std::uint64_t microseconds = 0;
  for (int place = 0; place < kFractionDigits; ++place) {
    const std::size_t index = static_cast<std::size_t>(place);
    // Missing places count as zeros, so a fraction of "5" becomes 500 microseconds and "05"
    // becomes 50.
    const char digit = index < fraction.size() ? fraction[index] : '0';
    if (digit < '0' || digit > '9') return std::nullopt;
    microseconds = microseconds * 10 + static_cast<std::uint64_t>(digit - '0');
  }
  return milliseconds * kMicrosecondsPerMillisecond + microseconds;
}

std::string CodePointName(char32_t code_point) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code_point));
  return name;
}

// Parses a single line and adds its result to the script. A new one is made for each line, while
// the references lead back to ParseScript's variables.
class LineParser {
 public:
  LineParser(Script& script, int line_number, std::uint64_t& latest_time_us)
      : script_(script), line_number_(line_number), latest_time_us_(latest_time_us) {}

  void Parse(std::string_view line) {
    const std::string_view time_text = TakeWord(line);
    const auto time_us = ParseTime_us(time_text);
    if (!time_us) Fail("\"" + std::string(time_text) + "\" is not a time in milliseconds (such as 250 or 1234.5)");
    // Equal times pass, so several commands may share a moment; they stay in the order of the
    // file.
    if (*time_us < latest_time_us_) Fail("time " + std::string(time_text) + " is earlier than the line before");
    latest_time_us_ = *time_us;
    const std::string_view command = TakeWord(line);
    if (command.empty()) Fail("a command must follow the time");
    ScriptCommand parsed;
    parsed.time_us = *time_us;
    if (command == "key") {
      ParseKeys(line, parsed);
    } else if (command == "type") {
      // The text is the rest of the line after the one blank that ends the command, spaces and all.
      ParseText(line.empty() ? line : line.substr(1), parsed);
    } else if (command == "shot" || command == "screen") {
      parsed.action = command == "shot" ? ScriptAction::kShot : ScriptAction::kScreen;
      parsed.path = std::string(TrimBlanks(line));
      if (parsed.path.empty()) Fail(std::string(command) + " needs a file name");
    } else if (command == "clock") {
      // The clock is a property of the whole script, not a timed command, so this branch returns
      // before the push below.
      ParseClock(line, *time_us);
      return;
    } else if (command == "quit") {
      if (!TrimBlanks(line).empty()) Fail("quit takes nothing after it");
      parsed.action = ScriptAction::kQuit;
    } else {
      Fail("unknown command \"" + std::string(command) + "\" (key, type, shot, screen, clock or quit)");
    }
    script_.commands.push_back(std::move(parsed));
  }

 private:
  // Since this does not return, the code after a failed check may use the optional it tested
  // without asking again.
  [[noreturn]] void Fail(const std::string& what) const {
    throw ScriptError("line " + std::to_string(line_number_) + ": " + what);
  }

  // All names on the line go into one command, in order: "Up Ctrl+C x" gives three keystrokes with
  // the same time.
  void ParseKeys(std::string_view names, ScriptCommand& parsed) {
    names = TrimBlanks(names);
    if (names.empty()) Fail("key needs at least one key name");
    while (!names.empty()) {
      const std::string_view name = TakeWord(names);
      const auto keystroke = KeystrokeFromName(name);
      if (!keystroke) Fail("no key is named \"" + std::string(name) + "\"");
      parsed.keystrokes.push_back(*keystroke);
    }
  }

  void ParseText(std::string_view text, ScriptCommand& parsed) {
    if (text.empty()) Fail("type needs some text");
    while (!text.empty()) {
      // The loop ends because each character taken is removed from the front of text.
      const auto code_point = TakeUtf8Character(text);
      if (!code_point) Fail("the text of type is not UTF-8");
      const auto code = UnicodeToCp437(*code_point);
      if (!code) Fail("the character " + CodePointName(*code_point) + " has no code page 437 key");
      parsed.keystrokes.push_back(Keystroke{*code, false});
    }
  }

  // As times cannot decrease, a clock line has to come before the first line with a later time,
  // though other commands at time 0 may precede it.
  void ParseClock(std::string_view text, std::uint64_t time_us) {
    if (time_us != 0) Fail("clock is only allowed at time 0");
    if (script_.start_time_of_day_us) Fail("the clock is set twice");
    script_.start_time_of_day_us = ParseTimeOfDay(TrimBlanks(text));
    if (!script_.start_time_of_day_us) Fail("clock needs a time of day HH:MM:SS.cc");
  }

  Script& script_;
  int line_number_;
  std::uint64_t& latest_time_us_;
};

}  // namespace

Script ParseScript(std::string_view text) {
  Script script;
  std::uint64_t latest_time_us = 0;
  int line_number = 0;
  while (!text.empty()) {
    // Counted before blank lines and comments are skipped, so the number in an error matches the
    // file.
    ++line_number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline leaves end at npos; the whole rest is then taken and the loop
    // ends.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Only leading blanks are dropped here, because trailing ones belong to the text of a type
    // command.
    std::string_view content = line;
    while (!content.empty() && IsBlank(content.front())) content.remove_prefix(1);
    if (TrimBlanks(content).empty() || content.front() == '#') continue;
    LineParser(script, line_number, latest_time_us).Parse(content);
  }
  return script;
}

Script ReadScriptFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw ScriptError("cannot read " + path + ": " + std::strerror(errno));
  std::ostringstream text;
  // An empty file inserts no characters and sets the fail bit of text alone, so it yields a script
  // without commands.
  text << file.rdbuf();
  if (file.bad()) throw ScriptError("cannot read " + path);
  return ParseScript(text.str());
}

}  // namespace zoomling
