#pragma once
// The player's settings file, an INI file read with libinih. It is kept as its lines, so that a
// change the menu makes keeps the comments, the order and the keys this version does not know.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/environment/environment.h"
#include "hosts/input/key_bindings.h"

namespace zoomling {

inline constexpr std::string_view kSettingsSection = "zoomling";
inline constexpr std::string_view kKeysSection = "keys";
inline constexpr std::string_view kPadSection = "pad";

class SettingsFile {
 public:
  // The file at path; a missing file reads as an empty one. A line that is not a setting is noted
  // (see bad_lines()); a line of a known key with a bad value is noted by Reject.
  static SettingsFile Read(const std::filesystem::path& path);

  struct Entry {
    std::string section;
    std::string key;
    std::string value;
    std::size_t line = 0;  // from 1
  };
  const std::vector<Entry>& entries() const { return entries_; }
  // The last value of a key, as libinih reads a key given twice; nothing when that line was
  // rejected.
  const Entry* Find(std::string_view section, std::string_view key) const;

  // A line whose value cannot be used: it is noted with why, and the file is no longer written.
  void Reject(std::size_t line, std::string why);
  // One message a line that could not be read: "FILE line N: ...".
  const std::vector<std::string>& problems() const { return problems_; }

  // Sets a key's value in its line, or adds it at the end of its section (the section at the end
  // of the file when it is not there yet).
  void Set(std::string_view section, std::string_view key, std::string_view value);
  // Takes a key's lines out.
  void Remove(std::string_view section, std::string_view key);
  // Puts the file in place whole (through a temporary file beside it, made with its folder when
  // missing); false, with error saying why, when it cannot, or when a line could not be read, so
  // that a line the player may still mend is never lost.
  bool Write(std::string& error) const;

  const std::filesystem::path& path() const { return path_; }
  std::string Text() const;

 private:
  std::filesystem::path path_;
  std::vector<std::string> lines_;
  std::vector<Entry> entries_;
  std::vector<std::string> problems_;
  std::vector<std::size_t> rejected_lines_;
};

// The host's settings kept in the file (machine, adapter, volume, fullscreen): each one's value
// is checked, and a bad one rejected with the default that is used instead.
void CheckHostSettings(SettingsFile& file);
// Their lookup, by variable, for the values that passed.
SettingLookup HostSettingsOf(const SettingsFile& file);

// The window's own settings in the file: sound_cues (0 or 1) and look (sharp).
struct WindowFileSettings {
  bool sound_cues = false;
};
WindowFileSettings ReadWindowSettings(SettingsFile& file);

// The key map: [keys] and [pad] give an action (by its name, "stop") a key ("Space") or a button
// ("south"). A line that names no action, no key, a host key or one in use is rejected and the
// action keeps its keys.
void ReadBindings(SettingsFile& file, KeyBindings& keys, PadBindings& pad);
// Writes the actions whose key or button differs from the defaults, and takes the others out.
void SetBindings(SettingsFile& file, const KeyBindings& keys, const PadBindings& pad);

// $XDG_CONFIG_HOME/zoomling/zoomling.ini, or ~/.config/zoomling/zoomling.ini when XDG_CONFIG_HOME
// is unset, empty or relative (XDG's rule: a relative path is ignored); nothing without a HOME.
std::optional<std::filesystem::path> DefaultSettingsPath(const std::function<const char*(const char*)>& lookup);

}  // namespace zoomling
