/*
 * Turns script text into a Script and writes a recording back as text that the same parser reads.
 * ParseScript and ReadScriptFile both feed a ScriptReader, which joins the bytes into lines and
 * gives each line that is neither blank nor a comment to a LineParser of its own. The parsers
 * append to one Script and share the reader's latest time, so order is checked across lines.
 * Mistakes leave as ScriptError, and the half-built Script goes with the reader. ScriptText goes
 * the other way, through the small functions that make one line or command each, while
 * WhyNotBelowCurrentFolder judges output paths by the file system as it stands when called.
 */
#include "hosts/script/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/file_descriptor.h"
#include "base/terminal_text.h"
#include "hosts/environment/environment.h"
#include "hosts/input/key_names.h"
#include "shell/platform/cp437.h"
#include "shell/platform/time_units.h"

namespace zoomling {
namespace {
constexpr int kFractionDigits = 3;  // a microsecond is the finest time there is
// A virtual century is far beyond any run; larger times are typing mistakes.
constexpr std::uint64_t kLatestTime_ms = 100ull * 365 * kMicrosecondsPerDay / kMicrosecondsPerMillisecond;
// A recording of a day of play (some 3 million keystrokes of 20 bytes each) stays well inside.
constexpr std::uint64_t kLargestScript_bytes = 256ull << 20;
// Counted without the LF that ends the line, but with a CR before it.
constexpr std::size_t kLongestLine_bytes = 64 * 1024;
constexpr std::size_t kReadChunk_bytes = 64 * 1024;
constexpr int kMostLinks = 40;  // as the kernel follows

// A CR is no blank here, so one left inside a line stays part of its word.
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
  // Without a blank after the word, end is text.size(), so the word is all of text and text
  // becomes empty.
  std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

// Works in whole numbers, so no time is rounded: "1234.5" gives 1234 ms and the fraction "5", read
// as 500, together 1234500 us. Signs, exponents and a fourth decimal are refused.
std::optional<std::uint64_t> ParseTime_us(std::string_view text) {
  const std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // Digits are needed on both sides of a point: "250." and ".5" are refused, and so is an empty
  // text.
  if (whole.empty() || (point != std::string_view::npos && fraction.empty())) return std::nullopt;
  if (fraction.size() > kFractionDigits) return std::nullopt;
  std::uint64_t milliseconds = 0;
  for (char digit : whole) {
    if (digit < '0' || digit > '9') return std::nullopt;
    milliseconds = milliseconds * 10 + static_cast<std::uint64_t>(digit - '0');
    // Checked after every digit, so the number is at most ten times the limit before it is
    // refused, and a long row of digits cannot overflow it.
    if (milliseconds > kLatestTime_ms) return std::nullopt;
  }
  std::uint64_t microseconds = 0;
  for (int place = 0; place < kFractionDigits; ++place) {
    const std::size_t index = static_cast<std::size_t>(place);
    // Missing places count as zeros, which makes "5" mean 500 us and "05" mean 50 us.
    const char digit = index < fraction.size() ? fraction[index] : '0';
    if (digit < '0' || digit > '9') return std::nullopt;
    microseconds = microseconds * 10 + static_cast<std::uint64_t>(digit - '0');
  }
  return milliseconds * kMicrosecondsPerMillisecond + microseconds;
}

// At least four hex digits, as Unicode writes them: the euro sign gives "U+20AC".
std::string CodePointName(char32_t code_point) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code_point));
  return name;
}

// Outside text quoted in a message: every control byte escaped, NUL bytes included.
std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted += ForTerminal(text);
  quoted += '"';
  return quoted;
}

// Parses a single line into the reader's Script. It holds references and a view rather than
// copies, so the script, the latest time and the line must all outlive it.
class LineParser {
 public:
  LineParser(Script& script, int line_number, std::string_view whole_line, std::uint64_t& latest_time_us)
      : script_(script), line_number_(line_number), whole_line_(whole_line), latest_time_us_(latest_time_us) {}

  void Parse(std::string_view line) {
    const std::string_view time_text = TakeWord(line);
    const auto time_us = ParseTime_us(time_text);
    if (!time_us) Fail(Quoted(time_text) + " is not a time in milliseconds (such as 250 or 1234.5)");
    // An equal time is allowed: commands of the same moment keep their order in the file.
    if (*time_us < latest_time_us_) Fail("time " + ForTerminal(time_text) + " is earlier than the line before");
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
      // The whole rest of the line is the name, so blanks inside it belong to it; only those
      // around it go.
      const std::string_view path = TrimBlanks(line);
      if (path.empty()) Fail(std::string(command) + " needs a file name");
      // One entry for each shot or screen command, in the same order: the player finds a command's
      // file by counting, not by an index in the command.
      script_.files.push_back({std::string(path), line_number_});
    } else if (command == "clock") {
      // A setting of the start goes into its own field of the Script and returns before the push
      // below, so it never becomes a timed command.
      ParseClock(line, *time_us);
      return;
    } else if (command == "machine" && *time_us == 0) {
      // The time decides, not the place in the file: "0 machine" is the start setting even after
      // other lines at time 0, and a second one is refused as set twice.
      ParseMachine(line);
      return;
    } else if (command == "machine") {
      // A machine chosen mid-run, as a recording holds it.
      parsed.action = ScriptAction::kMachine;
      script_.machines.push_back(MachineOf(line));
    } else if (command == "arguments") {
      ParseArguments(line, *time_us);
      return;
    } else if (command == "quit") {
      if (!TrimBlanks(line).empty()) Fail("quit takes nothing after it");
      parsed.action = ScriptAction::kQuit;
    } else {
      Fail("unknown command " + Quoted(command) + " (key, type, shot, screen, clock, machine, arguments or quit)");
    }
    // Reached only by timed commands that parsed whole; Fail throws past it.
    script_.commands.push_back(std::move(parsed));
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw ScriptError("line " + std::to_string(line_number_) + ": " + what + " (in " + Quoted(whole_line_) + ")");
  }

  // All the names on the line make one command: three names add three keystrokes and a
  // keystroke_count of 3.
  void ParseKeys(std::string_view names, ScriptCommand& parsed) {
    names = TrimBlanks(names);
    if (names.empty()) Fail("key needs at least one key name");
    while (!names.empty()) {
      const std::string_view name = TakeWord(names);
      const auto keystroke = KeystrokeFromName(name);
      if (!keystroke) Fail("no key is named " + Quoted(name));
      Add(*keystroke, parsed);
    }
  }

  void ParseText(std::string_view text, ScriptCommand& parsed) {
    if (text.empty()) Fail("type needs some text");
    while (!text.empty()) {
      const auto code_point = TakeUtf8Character(text);
      if (!code_point) Fail("the text of type is not UTF-8");
      // Keystrokes carry code page 437 codes, so a character without one is refused here instead
      // of being replaced by another.
      const auto code = UnicodeToCp437(*code_point);
      if (!code) Fail("the character " + CodePointName(*code_point) + " has no code page 437 key");
      Add(Keystroke{*code, false}, parsed);
    }
  }

  // Queue and count must grow together: the counts of all commands add up to the length of
  // keystrokes, and readers of the Script rely on that to find where each command's keys begin.
  void Add(Keystroke keystroke, ScriptCommand& parsed) {
    script_.keystrokes.push_back(keystroke);
    ++parsed.keystroke_count;
  }

  void ParseClock(std::string_view text, std::uint64_t time_us) {
    if (time_us != 0) Fail("clock is only allowed at time 0");
    if (script_.start_time_of_day_us) Fail("the clock is set twice");
    script_.start_time_of_day_us = ParseTimeOfDay(TrimBlanks(text));
    // The optional is still empty when the text was no time of day, so the field serves as both
    // result and check.
    if (!script_.start_time_of_day_us) Fail("clock needs a time of day HH:MM:SS.cc");
  }

  void ParseMachine(std::string_view text) {
    if (script_.machine) Fail("the machine is set twice");
    script_.machine = MachineOf(text);
  }

  // Shared by the start setting and the mid-run change. Fail does not return, so the optional
  // holds a machine when it is dereferenced.
  Machine MachineOf(std::string_view text) const {
    const std::optional<Machine> machine = ParseMachineName(TrimBlanks(text));
    if (!machine) Fail("machine needs one of " + std::string(kMachineNames));
    return *machine;
  }

  // The words the game was started with; none at all is a command line too.
  void ParseArguments(std::string_view words, std::uint64_t time_us) {
    if (time_us != 0) Fail("arguments are only allowed at time 0");
    if (script_.arguments) Fail("the arguments are set twice");
    // Set before any word is read: a bare "0 arguments" leaves an empty list, which differs from
    // no arguments line at all.
    auto& arguments = script_.arguments.emplace();
    while (!TrimBlanks(words).empty()) arguments.emplace_back(TakeWord(words));
  }

  Script& script_;
  int line_number_;
  std::string_view whole_line_;
  // The reader's own variable, so that the next line's parser sees the time this one set.
  std::uint64_t& latest_time_us_;
};

// Takes the script in pieces as they are read and parses it line by line, within the limits.
class ScriptReader {
 public:
  // The total stays within the limit after each call, so the subtraction cannot wrap.
  void Feed(std::string_view bytes) {
    const std::uint64_t room_bytes = kLargestScript_bytes - total_bytes_;
    if (bytes.size() > room_bytes) {
      // The lines up to the limit are parsed first: a mistake in them is reported before the size
      // is, and the line number in the size message is that of the line where the limit falls.
      FeedLines(bytes.substr(0, room_bytes));
      Fail("the script goes on past " + std::to_string(kLargestScript_bytes >> 20) + " MiB");
    }
    total_bytes_ += bytes.size();
    FeedLines(bytes);
  }

  // A last line without an LF still counts. The Script is moved out, so a reader serves for one
  // script.
  Script Finish() {
    if (!line_.empty()) EndLine();
    return std::move(script_);
  }

 private:
  // Pieces may end anywhere: "0 qu" waits in line_ until "it" and an LF arrive, and only then is
  // "0 quit" parsed.
  void FeedLines(std::string_view bytes) {
    while (!bytes.empty()) {
      const std::size_t end = bytes.find('\n');
      const std::string_view piece = bytes.substr(0, end);
      // Tested before the append, so line_ cannot grow past the limit however long the input runs
      // without an LF.
      if (line_.size() + piece.size() > kLongestLine_bytes) {
        Fail("the line is longer than " + std::to_string(kLongestLine_bytes) + " bytes");
      }
      line_.append(piece);
      if (end == std::string_view::npos) return;
      bytes.remove_prefix(end + 1);
      EndLine();
    }
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw ScriptError("line " + std::to_string(line_number_) + ": " + what);
  }

  void EndLine() {
    std::string_view line = line_;
    // Takes off just one CR, the one of a CR LF line end; any other stays in the text.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The blanks in front are dropped from content alone, so that a comment may be indented while
    // messages quote the line as written.
    std::string_view content = line;
    while (!content.empty() && IsBlank(content.front())) content.remove_prefix(1);
    if (!TrimBlanks(content).empty() && content.front() != '#') {
      LineParser(script_, line_number_, line, latest_time_us_).Parse(content);
    }
    // Only after the parser is done, since line and content are views into line_.
    line_.clear();
    // Blank lines and comments count too, so the numbers match those of a text editor.
    ++line_number_;
  }

  Script script_;
  std::uint64_t latest_time_us_ = 0;
  std::uint64_t total_bytes_ = 0;
  int line_number_ = 1;
  std::string line_;
};

// Closes the descriptor on every way out.
}  // namespace

// The parser adds to files for shot and screen alone, so an empty list means there is no such
// command, and the first entry names the earliest line.
void RequireRecordingCommands(const Script& script) {
  if (script.files.empty()) return;
  const ScriptFile& file = script.files.front();
  throw ScriptError(
      "line " + std::to_string(file.line_number) +
      ": a replay takes only the commands a recording holds (clock, machine, arguments, key, type and quit), "
      "not a shot or a screen dump of " +
      Quoted(file.path));
}

// Judges the text of the path first, then walks the parts that exist, looking for links. Links
// that stay inside the folder are allowed. The answer holds only for the moment of the call, as
// links can change afterwards.
std::string WhyNotBelowCurrentFolder(const std::string& path) {
  namespace fs = std::filesystem;
  // The system calls take C strings, which end at a NUL: the name checked would be shorter than
  // the one given.
  if (path.find('\0') != std::string::npos) return "holds a NUL byte, which no file name can";
  // A line end an editor left inside the line ("a.png\r \r\n") would end up in the file's name.
  if (path.find('\r') != std::string::npos) return "holds a CR, a line end left inside the line";
  const fs::path relative(path);
  if (relative.is_absolute()) return "is an absolute path; a script's files go only below the current folder";
  // Refuses ".." anywhere, even in "a/../b", which would come back inside.
  for (const fs::path& part : relative) {
    if (part == "..") return "goes up a folder with \"..\"; a script's files go only below the current folder";
  }
  std::error_code code;
  // With its own links resolved, so that it can be compared part by part with a resolved target.
  const fs::path folder = fs::canonical(".", code);
  if (code) return "the current folder cannot be found: " + code.message();
  fs::path at;
  for (const fs::path& part : relative) {
    // For "a/b.png" this checks "a" and then "a/b.png".
    at /= part;
    struct stat status {};
    // A name that does not exist yet ends the walk: there can be no link beneath it.
    if (lstat(at.c_str(), &status) != 0) break;
    if (!S_ISLNK(status.st_mode)) continue;
    // A link to nothing yet leads where its file would be made.
    fs::path leads_to = fs::absolute(at, code);
    for (int hop = 0; hop < kMostLinks && !code && fs::is_symlink(fs::symlink_status(leads_to, code)); ++hop) {
      const fs::path points_to = fs::read_symlink(leads_to, code);
      // A relative target counts from the folder that holds the link: "/w/out" pointing to "../x"
      // leads to "/w/../x", which weakly_canonical then makes "/x".
      leads_to = points_to.is_absolute() ? points_to : leads_to.parent_path() / points_to;
    }
    if (!code) leads_to = fs::weakly_canonical(leads_to, code);
    // The folder must be a prefix in whole parts, so "/home/ab" does not pass as being below
    // "/home/a".
    const auto [folder_end, unused] = std::mismatch(folder.begin(), folder.end(), leads_to.begin(), leads_to.end());
    if (code || folder_end != folder.end()) {
      return "leads out of the current folder through the symbolic link " + ForTerminal(at.string());
    }
  }
  return "";
}

// The reverse of ParseTime_us: 1234500 us becomes "1234.500", always with three decimals, so no
// microsecond is lost.
std::string ScriptLine(std::uint64_t time_us, std::string_view command) {
  char time[32];
  std::snprintf(time, sizeof time, "%" PRIu64 ".%03" PRIu64 " ", time_us / kMicrosecondsPerMillisecond,
                time_us % kMicrosecondsPerMillisecond);
  return time + std::string(command) + "\n";
}

std::string StartLine(std::string_view command) { return "0 " + std::string(command) + "\n"; }

// Wraps past midnight and cuts to whole hundredths: 3723456000 us gives "clock 01:02:03.45".
std::string ClockCommand(std::uint64_t time_of_day_us) {
  const std::uint64_t us = time_of_day_us % kMicrosecondsPerDay;
  char command[48];
  std::snprintf(command, sizeof command, "clock %02" PRIu64 ":%02" PRIu64 ":%02" PRIu64 ".%02" PRIu64,
                us / kMicrosecondsPerHour, us % kMicrosecondsPerHour / kMicrosecondsPerMinute,
                us % kMicrosecondsPerMinute / kMicrosecondsPerSecond,
                us % kMicrosecondsPerSecond / kMicrosecondsPerHundredth);
  return command;
}

std::string KeystrokeCommand(Keystroke keystroke) {
  const std::string name = NameOfKeystroke(keystroke);
  // A character beyond ASCII: the script types it as its Unicode character.
  if (name.empty()) return "type " + Cp437ToUtf8(std::string(1, static_cast<char>(keystroke.code)));
  return "key " + name;
}

std::string MachineCommand(Machine machine) { return "machine " + std::string(MachineName(machine)); }

// Joined by single blanks without quoting, as ParseArguments splits them. An empty list gives the
// bare word, which reads back as an empty list.
std::string ArgumentsCommand(const std::vector<std::string>& arguments) {
  std::string command = "arguments";
  for (const std::string& argument : arguments) command += " " + argument;
  return command;
}

// The start settings come first because their time is 0 and times may not go back. The commands
// hold no indexes, so two counters walk keystrokes and machines in step with them.
std::string ScriptText(const Script& recording) {
  RequireRecordingCommands(recording);
  std::string text(kRecordingHeading);
  if (recording.start_time_of_day_us) text += StartLine(ClockCommand(*recording.start_time_of_day_us));
  if (recording.machine) text += StartLine(MachineCommand(*recording.machine));
  if (recording.arguments) text += StartLine(ArgumentsCommand(*recording.arguments));
  std::size_t next_keystroke = 0;
  std::size_t next_machine = 0;
  for (const ScriptCommand& command : recording.commands) {
    if (command.action == ScriptAction::kQuit) text += ScriptLine(command.time_us, "quit");
    if (command.action == ScriptAction::kMachine) {
      text += ScriptLine(command.time_us, MachineCommand(recording.machines[next_machine++]));
    }
    // Each keystroke gets a line of its own at its command's time; a command without keystrokes
    // writes nothing here.
    for (std::uint32_t count = 0; count < command.keystroke_count; ++count) {
      text += ScriptLine(command.time_us, KeystrokeCommand(recording.keystrokes[next_keystroke++]));
    }
  }
  return text;
}

Script ParseScript(std::string_view text) {
  ScriptReader reader;
  reader.Feed(text);
  return reader.Finish();
}

Script ReadScriptFile(const std::string& path) {
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.open()) throw ScriptError("cannot read " + ForTerminal(path) + ": " + std::strerror(errno));
  struct stat status {};
  // Opening a directory for reading succeeds, so it has to be told apart here to get a clear
  // message.
  if (fstat(file.get(), &status) == 0 && S_ISDIR(status.st_mode)) {
    throw ScriptError("cannot read " + ForTerminal(path) + ": is a directory");
  }
  ScriptReader reader;
  std::array<char, kReadChunk_bytes> chunk;
  for (;;) {
    const ssize_t count = read(file.get(), chunk.data(), chunk.size());
    // Only a count of 0 ends the script; a short read, as from a FIFO, just feeds a smaller piece.
    if (count == 0) break;
    if (count < 0) {
      // A signal interrupted the read before any data came, so it is tried again.
      if (errno == EINTR) continue;
      throw ScriptError("cannot read " + ForTerminal(path) + ": " + std::strerror(errno));
    }
    reader.Feed(std::string_view(chunk.data(), static_cast<std::size_t>(count)));
  }
  return reader.Finish();
}

}  // namespace zoomling
