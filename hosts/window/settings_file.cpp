/*
 * Holds an INI file as its raw lines together with the entries parsed from them, each tied to its
 * line by number, so that an edit touches single lines and leaves the others as they were. Read
 * fills both and rejects lines it cannot use; the checking functions then reject lines whose
 * values are bad. A rejected line is hidden from Find and stops Write for the whole file, so the
 * checks belong between Read and the use of HostSettingsOf. Set and Remove keep the entries' line
 * numbers in step with the lines.
 */
#include "hosts/window/settings_file.h"

#include <ini.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <tuple>

#include "base/replacing_file.h"

namespace zoomling {
namespace {

// Read, write and search for the owner, nothing for anyone else.
constexpr mode_t kPrivateFolderMode = 0700;

// Hands libinih the file one line at a time, so that every line it reads has its number.
struct LineReader {
  const std::vector<std::string>* lines = nullptr;
  std::size_t next = 0;  // the line to hand over next, from 0
  // One flag a line, by index from 0; a line still false after parsing gave no setting.
  std::vector<bool> handled;
  std::vector<SettingsFile::Entry>* entries = nullptr;
};

// Stands in for fgets: it hands over one line a call and returns nullptr at the end. The two bytes
// held back from size are for the newline and the terminator.
char* ReadLine(char* buffer, int size, void* stream) {
  auto& reader = *static_cast<LineReader*>(stream);
  if (reader.next == reader.lines->size()) return nullptr;
  const std::string& line = (*reader.lines)[reader.next++];
  // A line longer than libinih's buffer is cut there; its key reads as whatever fits, and the
  // line is noted as unread below.
  const std::size_t length = std::min(line.size(), static_cast<std::size_t>(size - 2));
  std::memcpy(buffer, line.data(), length);
  buffer[length] = '\n';
  buffer[length + 1] = '\0';
  return buffer;
}

int TakeEntry(void* user, const char* section, const char* name, const char* value) {
  auto& reader = *static_cast<LineReader*>(user);
  // ReadLine has already moved next on, so it is now the number from 1 of the line just read: for
  // the first line next is 1, the flag set is handled[0] and the entry's line is 1.
  reader.handled[reader.next - 1] = true;
  reader.entries->push_back(SettingsFile::Entry{section, name, value, reader.next});
  // Zero would tell libinih that the entry failed.
  return 1;
}

std::string_view Trimmed(std::string_view text) {
  // The file is read in binary, so a line ending in CRLF still carries its '\r' here.
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// What libinih reads without a call: blank lines, comments and section headers.
bool IsLayout(std::string_view line) {
  const std::string_view text = Trimmed(line);
  return text.empty() || text.front() == ';' || text.front() == '#' || (text.front() == '[' && text.back() == ']');
}

// Counts the newline and terminator ReadLine adds: if INI_MAX_LINE is 200, a line of 198
// characters fits and one of 199 is cut.
bool TooLongForLibinih(const std::string& line) { return line.size() + 2 > std::size_t{INI_MAX_LINE}; }

// The settings libinih reads from the lines, and which lines it took as settings.
std::vector<SettingsFile::Entry> ParseLines(const std::vector<std::string>& lines, std::vector<bool>& handled) {
  std::vector<SettingsFile::Entry> entries;
  LineReader reader{&lines, 0, std::vector<bool>(lines.size()), &entries};
  ini_parse_stream(ReadLine, &reader, TakeEntry, &reader);
  // A cut line may still have parsed as a setting, but with part of its value lost, so its entry
  // is dropped.
  std::erase_if(entries, [&](const SettingsFile::Entry& entry) { return TooLongForLibinih(lines[entry.line - 1]); });
  handled = std::move(reader.handled);
  return entries;
}

using Setting = std::tuple<std::string, std::string, std::string>;

// Leaves out line numbers and order, so that two parses compare equal when they hold the same
// settings, duplicates included, wherever the lines stand.
std::vector<Setting> SortedSettings(const std::vector<SettingsFile::Entry>& entries) {
  std::vector<Setting> settings;
  for (const SettingsFile::Entry& entry : entries) settings.emplace_back(entry.section, entry.key, entry.value);
  std::ranges::sort(settings);
  return settings;
}

}  // namespace

SettingsFile SettingsFile::Read(const std::filesystem::path& path) {
  SettingsFile file;
  // Set before any line is rejected, since Reject puts the path in its message.
  file.path_ = path;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) file.lines_.push_back(line);
  std::vector<bool> handled;
  file.entries_ = ParseLines(file.lines_, handled);
  for (std::size_t index = 0; index < file.lines_.size(); ++index) {
    // Tested before handled, because a line that was cut can be marked as handled too.
    if (TooLongForLibinih(file.lines_[index])) {
      file.Reject(index + 1, "is longer than " + std::to_string(INI_MAX_LINE - 2) + " characters");
    } else if (!handled[index] && !IsLayout(file.lines_[index])) {
      file.Reject(index + 1, "is not a setting (key = value), a [section] or a comment");
    }
  }
  return file;
}

// The search runs on to the last match. When that line is rejected an earlier duplicate does not
// take its place. The pointer goes into entries_, so a Set or Remove may leave it dangling.
const SettingsFile::Entry* SettingsFile::Find(std::string_view section, std::string_view key) const {
  const Entry* found = nullptr;
  for (const Entry& entry : entries_) {
    if (entry.section == section && entry.key == key) found = &entry;
  }
  if (found != nullptr && std::ranges::find(rejected_lines_, found->line) != rejected_lines_.end()) return nullptr;
  return found;
}

// The two lists work apart: problems_ makes Write refuse, rejected_lines_ makes Find pass over the
// value.
void SettingsFile::Reject(std::size_t line, std::string why) {
  problems_.push_back(path_.string() + " line " + std::to_string(line) + ": " + why);
  rejected_lines_.push_back(line);
}

void SettingsFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  const std::string line = std::string(key) + " = " + std::string(value);
  // Searched from the back, so that of a key given twice the line changed is the one Find returns.
  for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
    if (entry->section == section && entry->key == key) {
      lines_[entry->line - 1] = line;
      entry->value = value;
      return;
    }
  }
  // After the section's last setting, or a new section at the end.
  std::optional<std::size_t> after;
  for (const Entry& entry : entries_) {
    if (entry.section == section) after = entry.line;
  }
  // The section has no settings but may have a header, as when Remove took out its last one; the
  // new line then goes right below it.
  if (!after) {
    const std::string header = "[" + std::string(section) + "]";
    for (std::size_t index = 0; index < lines_.size(); ++index) {
      if (Trimmed(lines_[index]) == header) after = index + 1;
    }
  }
  // What a parse must give after the insertion: the settings there were and the new one, nothing
  // else changed.
  std::vector<Setting> wanted = SortedSettings(entries_);
  wanted.emplace_back(section, key, value);
  std::ranges::sort(wanted);
  std::vector<bool> handled;
  if (after) {
    // libinih reads an indented line after a setting as more of its value, so a line put among
    // others may take in the lines after it; then the setting goes into a section of its own at
    // the end instead.
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*after), line);
    std::vector<Entry> entries = ParseLines(lines_, handled);
    // If "[s]" is followed by an indented "foo", putting "k = v" between them makes foo a second
    // value of k; the parse then has one entry too many and the insertion is undone.
    if (SortedSettings(entries) == wanted) {
      entries_ = std::move(entries);
      return;
    }
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*after));
  }
  // A blank line sets the new section off, unless the file is empty or already ends in one.
  if (!lines_.empty() && !Trimmed(lines_.back()).empty()) lines_.emplace_back();
  // The section may now appear twice, which libinih reads as one. The header also ends the setting
  // above it, so the new line cannot become part of that value.
  lines_.push_back("[" + std::string(section) + "]");
  lines_.push_back(line);
  entries_ = ParseLines(lines_, handled);
}

void SettingsFile::Remove(std::string_view section, std::string_view key) {
  // Goes from the back, so that erasing an entry leaves the indexes still to be visited as they
  // are.
  for (std::size_t index = entries_.size(); index-- > 0;) {
    if (entries_[index].section != section || entries_[index].key != key) continue;
    const std::size_t line = entries_[index].line;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(line - 1));
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    for (Entry& entry : entries_) {
      if (entry.line > line) --entry.line;
    }
  }
}

std::string SettingsFile::Text() const {
  std::string text;
  // The last line gets a newline too, even if the file had none there.
  for (const std::string& line : lines_) text += line + "\n";
  return text;
}

bool SettingsFile::Write(std::string& error) const {
  if (!problems_.empty()) {
    error = "not written, so that what it holds is kept: " + problems_.front();
    return false;
  }
  std::error_code folder_error;
  // A folder that exists keeps its permissions; only when it is missing is it made and then
  // narrowed to its owner, and a failure in either step ends in the error below.
  if (path_.has_parent_path() && !std::filesystem::exists(path_.parent_path(), folder_error)) {
    std::filesystem::create_directories(path_.parent_path(), folder_error);
    if (!folder_error) {
      std::filesystem::permissions(path_.parent_path(), static_cast<std::filesystem::perms>(kPrivateFolderMode),
                                   folder_error);
    }
    if (folder_error) {
      error = "cannot make the folder " + path_.parent_path().string() + ": " + folder_error.message();
      return false;
    }
  }
  return ReplaceFile(path_.string(), Text(), error);
}

namespace {

// A setting without a file key is treated like an unknown variable, so the lookup gives nothing
// for it.
const HostSetting* KeptInFile(std::string_view variable) {
  for (const HostSetting& setting : HostSettings()) {
    if (setting.variable == variable && !setting.file_key.empty()) return &setting;
  }
  return nullptr;
}

std::optional<SettingValue> FileValue(const SettingsFile& file, const HostSetting& setting) {
  // Find returns nullptr for a missing key and for a rejected line alike, so a bad value reads as
  // one that was never given.
  const SettingsFile::Entry* entry = file.Find(kSettingsSection, setting.file_key);
  if (entry == nullptr) return std::nullopt;
  return SettingValue{entry->value, std::string(setting.file_key)};
}

}  // namespace

void CheckHostSettings(SettingsFile& file) {
  for (const HostSetting& setting : HostSettings()) {
    if (setting.file_key.empty()) continue;
    const std::optional<SettingValue> value = FileValue(file, setting);
    if (!value || value->value.empty()) continue;
    try {
      // The lookup answers for this one variable and gives nothing for the others, so an error
      // thrown here can be put down to this setting's line.
      ReadHostEnvironment(
          [&](std::string_view variable) { return variable == setting.variable ? value : std::nullopt; });
    } catch (const EnvironmentError& error) {
      // Find cannot return nullptr here: FileValue has just found the entry, and it is rejected
      // only by this call.
      file.Reject(file.Find(kSettingsSection, setting.file_key)->line,
                  std::string(error.what()) + "; the default " + std::string(setting.default_value) + " is used");
    }
  }
}

SettingLookup HostSettingsOf(const SettingsFile& file) {
  // Holds the file by reference: the file must outlive the lookup, and each call sees its values
  // as they are then.
  return [&file](std::string_view variable) -> std::optional<SettingValue> {
    const HostSetting* setting = KeptInFile(variable);
    if (setting == nullptr) return std::nullopt;
    return FileValue(file, *setting);
  };
}

WindowFileSettings ReadWindowSettings(SettingsFile& file) {
  WindowFileSettings settings;
  if (const SettingsFile::Entry* cues = file.Find(kSettingsSection, "sound_cues")) {
    if (cues->value == "0" || cues->value == "1") {
      settings.sound_cues = cues->value == "1";
    } else {
      file.Reject(cues->line,
                  "sound_cues=\"" + cues->value + "\" is not valid: expected 0 or 1; the default 0 is used");
    }
  }
  // Only checked, not returned, since sharp is the one value accepted.
  if (const SettingsFile::Entry* look = file.Find(kSettingsSection, "look");
      look != nullptr && look->value != "sharp") {
    file.Reject(look->line, "look=\"" + look->value + "\" is not valid: expected sharp; the default sharp is used");
  }
  return settings;
}

void ReadBindings(SettingsFile& file, KeyBindings& keys, PadBindings& pad) {
  // Runs parallel to lines, so that an index from BindLines leads back to the entry and its line
  // number. Reject leaves the file's entries alone, so the pointers hold throughout.
  std::vector<const SettingsFile::Entry*> entries;
  std::vector<BindingLine> lines;
  for (const SettingsFile::Entry& entry : file.entries()) {
    if (entry.section != kKeysSection && entry.section != kPadSection) continue;
    entries.push_back(&entry);
    lines.push_back({.pad = entry.section == kPadSection, .action = entry.key, .value = entry.value});
  }
  for (const auto& [index, why] : BindLines(lines, keys, pad)) {
    file.Reject(entries[index]->line, why + "; the action keeps its own");
  }
}

void SetBindings(SettingsFile& file, const KeyBindings& keys, const PadBindings& pad) {
  const std::vector<BindingLine> changed = ChangedBindings(keys, pad);
  // Goes through every action for both keys and pad: a changed binding is set, and one back at its
  // default has its line removed, so the default applies again.
  for (const GameActionInfo& info : GameActions()) {
    for (const bool on_pad : {false, true}) {
      const std::string_view section = on_pad ? kPadSection : kKeysSection;
      const auto line = std::find_if(changed.begin(), changed.end(), [&](const BindingLine& binding) {
        return binding.pad == on_pad && binding.action == info.name;
      });
      if (line != changed.end()) {
        file.Set(section, info.name, line->value);
      } else {
        file.Remove(section, info.name);
      }
    }
  }
}

std::optional<std::filesystem::path> DefaultSettingsPath(const std::function<const char*(const char*)>& lookup) {
  const char* config_home = lookup("XDG_CONFIG_HOME");
  // An empty path is not absolute, so this one test passes over empty and relative values; null is
  // tested first because a path cannot be made from it.
  if (config_home != nullptr && std::filesystem::path(config_home).is_absolute()) {
    return std::filesystem::path(config_home) / "zoomling" / "zoomling.ini";
  }
  const char* home = lookup("HOME");
  if (home == nullptr || !std::filesystem::path(home).is_absolute()) return std::nullopt;
  return std::filesystem::path(home) / ".config" / "zoomling" / "zoomling.ini";
}

}  // namespace zoomling
