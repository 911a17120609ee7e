#pragma once
// Where the installed game keeps its player's files (file_id.diz, zom.bat): a folder of each
// user's own, made at the first start and given a copy of the shipped description file. A game
// started from its build tree keeps them in the current directory instead.

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zoomling {

// A folder that cannot be found, made or filled, or that is another user's; what() says which and
// why, ready for a terminal.
class PlayerFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The installed data folder, where the install put the shipped description file relative to the
// program; nothing when the program does not run installed.
std::optional<std::filesystem::path> InstalledDataFolder(const std::filesystem::path& program);
std::optional<std::filesystem::path> InstalledDataFolder();  // of this very program

struct PlayerFolder {
  std::filesystem::path path;
  std::string notice;  // a variable that was ignored, to be told to the player (escaped); empty when none
};

// $XDG_DATA_HOME/zoomling, or $HOME/.local/share/zoomling when XDG_DATA_HOME is unset, empty or
// relative (XDG's rule: a relative path is ignored).
PlayerFolder FindPlayerFolder(const std::function<const char*(const char*)>& lookup);

// The pictures folder, as xdg-user-dir PICTURES finds it: XDG_PICTURES_DIR in
// $XDG_CONFIG_HOME/user-dirs.dirs (or $HOME/.config/user-dirs.dirs), else $HOME/Pictures; nothing
// without an absolute HOME.
std::optional<std::filesystem::path> FindPicturesFolder(const std::function<const char*(const char*)>& lookup);

// Makes the folder (0700, as XDG asks) when it is missing, with a copy of the shipped description
// file. A folder of the player's that is there already is left as it is: the description check
// judges its file. One that another user owns (or a link of another user's to it) is refused.
void PreparePlayerFolder(const std::filesystem::path& folder, const std::filesystem::path& data_folder);
// The same, seeded with the description file's bytes (a host that carries the shipped file inside).
void PreparePlayerFolderWith(const std::filesystem::path& folder, std::string_view description);

}  // namespace zoomling
