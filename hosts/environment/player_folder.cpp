/*
 * Works out the folder for the player's files from environment variables, and creates and seeds it
 * when it is missing. The finders take a lookup function instead of reading the environment
 * themselves, and they create nothing. The two Prepare functions share one path: check for an
 * existing folder, make the missing ones, then write the description file. Failures that leave no
 * usable folder are thrown as PlayerFolderError, with paths and values escaped for the terminal,
 * while an absent installation or pictures folder is an empty optional.
 */
#include "hosts/environment/player_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "base/program_file.h"
#include "base/replacing_file.h"
#include "base/terminal_text.h"

namespace zoomling {
namespace {

constexpr char kDescriptionFileName[] = "file_id.diz";
constexpr char kFolderName[] = "zoomling";
// Parents that have to be made on the way, such as .local and .local/share, get this mode too.
constexpr mode_t kPrivateFolderMode = 0700;

std::string Quoted(std::string_view variable, std::string_view value) {
  return std::string(variable) + "=\"" + ForTerminal(value) + "\"";
}

std::string Shown(const std::filesystem::path& path) { return ForTerminal(path.string()); }

std::string ErrnoText() { return std::generic_category().message(errno); }

// Makes each missing folder on the way, from the top; returns the ones it made, top first.
std::vector<std::filesystem::path> MakeFolders(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> made;
  std::filesystem::path partial;
  // For /home/u/.local the steps are /, /home, /home/u and /home/u/.local, so a parent exists
  // before its child is tried.
  for (const std::filesystem::path& part : folder) {
    partial /= part;
    struct stat status {};
    // stat follows links, so a link to a folder counts as a folder here.
    if (stat(partial.c_str(), &status) == 0) {
      if (!S_ISDIR(status.st_mode)) throw PlayerFolderError(Shown(partial) + " is in the way: it is not a folder");
      continue;
    }
    if (mkdir(partial.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) {
      throw PlayerFolderError("cannot make the folder " + Shown(partial) + ": " + ErrnoText());
    }
    made.push_back(partial);
  }
  return made;
}

std::string ReadShippedDescription(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // An empty file passes and gives an empty string: the empty copy marks bytes as failed, not in.
  if (!in) throw PlayerFolderError("cannot read the shipped " + Shown(path));
  return bytes.str();
}

}  // namespace

std::optional<std::filesystem::path> InstalledDataFolder(const std::filesystem::path& program) {
  // Resolves ".." by text alone, without asking the disk: /usr/bin/../share/x becomes
  // /usr/share/x.
  const std::filesystem::path folder = (program.parent_path() / ZOOMLING_DATA_FROM_PROGRAM).lexically_normal();
  std::error_code error;
  // With an error code a missing or unreadable folder means "not installed" instead of an
  // exception.
  if (!std::filesystem::is_regular_file(folder / kDescriptionFileName, error)) return std::nullopt;
  return folder;
}

std::optional<std::filesystem::path> InstalledDataFolder() {
  const std::optional<std::filesystem::path> program = ThisProgramFile();
  if (!program) return std::nullopt;
  return InstalledDataFolder(*program);
}

// The text from the first lookup is used again after the second, so lookup must keep earlier
// results valid.
PlayerFolder FindPlayerFolder(const std::function<const char*(const char*)>& lookup) {
  PlayerFolder result;
  const char* data_home = lookup("XDG_DATA_HOME");
  if (data_home != nullptr && *data_home != '\0') {
    if (std::filesystem::path(data_home).is_absolute()) {
      result.path = std::filesystem::path(data_home) / kFolderName;
      return result;
    }
    // Only a relative value gets a notice; an unset or empty one is passed over silently.
    result.notice = Quoted("XDG_DATA_HOME", data_home) + " is not an absolute path and is ignored, as XDG asks";
  }
  const char* home = lookup("HOME");
  if (home == nullptr || *home == '\0') {
    // An empty notice here means that XDG_DATA_HOME was unset or empty, not relative.
    throw PlayerFolderError(result.notice.empty()
                                ? "no folder for the player's files: neither HOME nor XDG_DATA_HOME is set"
                                : "no folder for the player's files: " + Quoted("XDG_DATA_HOME", data_home) +
                                      " is not an absolute path, and HOME is not set");
  }
  if (!std::filesystem::path(home).is_absolute()) {
    throw PlayerFolderError("no folder for the player's files: " + Quoted("HOME", home) +
                            " is not an absolute path; set HOME or XDG_DATA_HOME to one");
  }
  result.path = std::filesystem::path(home) / ".local" / "share" / kFolderName;
  if (!result.notice.empty()) result.notice += "; the player's files are in " + Shown(result.path);
  return result;
}

std::optional<std::filesystem::path> FindPicturesFolder(const std::function<const char*(const char*)>& lookup) {
  const char* home_value = lookup("HOME");
  // An empty HOME is not absolute either, so it ends here too.
  if (home_value == nullptr || !std::filesystem::path(home_value).is_absolute()) return std::nullopt;
  const std::string home = home_value;
  const char* config_home = lookup("XDG_CONFIG_HOME");
  const std::filesystem::path config = config_home != nullptr && std::filesystem::path(config_home).is_absolute()
                                           ? std::filesystem::path(config_home)
                                           : std::filesystem::path(home) / ".config";
  // Its lines are shell assignments of a quoted "$HOME/..." or "/...", as xdg-user-dirs writes them.
  std::ifstream dirs(config / "user-dirs.dirs");
  const std::string prefix = "XDG_PICTURES_DIR=\"";
  std::string line;
  std::optional<std::filesystem::path> named;
  while (std::getline(dirs, line)) {
    // The size test asks for a closing quote besides the opening one, which ends the prefix
    // itself.
    if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 1 || line.back() != '"') continue;
    // XDG_PICTURES_DIR="$HOME/Art" has 28 characters, 18 of them the prefix, which leaves 28 - 18
    // - 1 = 9 for $HOME/Art.
    const std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    // The slash keeps a name such as $HOMEWORK from matching. A later usable line replaces an
    // earlier one, as with shell assignments.
    if (value == "$HOME" || value.rfind("$HOME/", 0) == 0) {
      named = home + value.substr(std::string("$HOME").size());
    } else if (!value.empty() && value.front() == '/') {
      named = value;
    }
  }
  return named ? *named : std::filesystem::path(home) / "Pictures";
}

namespace {

// True for a folder that is there already, which is left as it is: the description check judges
// its file. Another user's folder (HOME kept by su, a shared XDG_DATA_HOME) is theirs to plant
// links in.
bool FolderThere(const std::filesystem::path& folder) {
  struct stat status {};
  if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  struct stat link_status {};
  // stat has described the target; lstat describes the link itself. Links owned by root are
  // accepted.
  const bool foreign_link = lstat(folder.c_str(), &link_status) == 0 && S_ISLNK(link_status.st_mode) &&
                            link_status.st_uid != geteuid() && link_status.st_uid != 0;
  if (status.st_uid != geteuid() || foreign_link) {
    throw PlayerFolderError("the folder " + Shown(folder) + " belongs to another user (uid " +
                            std::to_string(foreign_link ? link_status.st_uid : status.st_uid) + ")");
  }
  return true;
}

}  // namespace

void PreparePlayerFolder(const std::filesystem::path& folder, const std::filesystem::path& data_folder) {
  // Checked before the shipped file is read, so a later start does not need that file. When it is
  // needed, it is read before any folder is made, and a failed read leaves nothing behind.
  if (FolderThere(folder)) return;
  PreparePlayerFolderWith(folder, ReadShippedDescription(data_folder / kDescriptionFileName));
}

void PreparePlayerFolderWith(const std::filesystem::path& folder, std::string_view description) {
  if (FolderThere(folder)) return;
  const std::vector<std::filesystem::path> made = MakeFolders(folder);
  if (made.empty() || made.back() != folder) return;  // another start made it meanwhile
  std::string reason;
  // On failure the folders go deepest first, because rmdir removes only empty ones.
  if (!ReplaceFile((folder / kDescriptionFileName).string(), description, reason)) {
    // Taken back, so that the next start makes the folder and seeds it again.
    for (auto it = made.rbegin(); it != made.rend(); ++it) rmdir(it->c_str());
    throw PlayerFolderError("cannot put the description file into " + Shown(folder) + ": " + ForTerminal(reason));
  }
}

}  // namespace zoomling
