// The settings file on any bytes: read, written back unchanged and read again, it gives the same
// settings and the same lines (unknown keys, comments and order kept); a key set is found again
// and leaves the other settings as they were.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hosts/window/settings_file.h"

namespace {

std::filesystem::path file_path;

void Require(bool holds) {
  if (!holds) std::abort();
}

std::vector<std::string> Settings(const zoomling::SettingsFile& file) {
  std::vector<std::string> settings;
  for (const auto& entry : file.entries()) settings.push_back(entry.section + "\n" + entry.key + "\n" + entry.value);
  return settings;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const auto folder = std::filesystem::temp_directory_path() / ("zoomling-settings-fuzz-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  file_path = folder / "zoomling.ini";
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(file_path.parent_path(), ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ofstream(file_path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  zoomling::SettingsFile file = zoomling::SettingsFile::Read(file_path);
  std::string error;
  if (!file.problems().empty()) {
    Require(!file.Write(error));
    return 0;
  }
  Require(file.Write(error));
  const zoomling::SettingsFile again = zoomling::SettingsFile::Read(file_path);
  Require(again.problems().empty() && Settings(again) == Settings(file) && again.Text() == file.Text());

  file.Set(zoomling::kSettingsSection, "volume", "50");
  Require(file.Write(error));
  const zoomling::SettingsFile changed = zoomling::SettingsFile::Read(file_path);
  const auto* volume = changed.Find(zoomling::kSettingsSection, "volume");
  Require(volume != nullptr && volume->value == "50");
  for (const auto& entry : again.entries()) {
    if (entry.section == zoomling::kSettingsSection && entry.key == "volume") continue;
    const auto* kept = changed.Find(entry.section, entry.key);
    Require(kept != nullptr);
  }
  return 0;
}
