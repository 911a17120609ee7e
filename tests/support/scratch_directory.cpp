/*
 * Makes a uniquely named directory under the system's temporary one, reads and writes small files
 * in it by name, and deletes the whole tree on destruction.
 */
#include "tests/support/scratch_directory.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/file_contents.h"

namespace zoomling::testing {

ScratchDirectory::ScratchDirectory() {
  // mkdtemp writes the chosen name over the X's in place, so it needs a string it may change.
  std::string pattern = (std::filesystem::temp_directory_path() / "zoomling-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  if (std::getenv("ZOOMLING_KEEP_TEST_RUNS") != nullptr) return;
  // A test may have left a folder in it read-only.
  std::error_code ignored;
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // is_directory follows links, so links are left out: otherwise the permissions of a folder
    // outside this directory would change. The owner's rights are added before the iterator steps
    // on, which lets it enter the folder.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ignored);
    }
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDirectory::Put(const std::string& name, const std::string& bytes) const {
  std::ofstream(PathOf(name), std::ios::binary) << bytes;
}

std::string ScratchDirectory::Get(const std::string& name) const { return ReadWholeFile(PathOf(name)); }

std::vector<std::string> ScratchDirectory::Entries() const {
  std::vector<std::string> names;
  // The iterator gives names in no set order, so they are sorted for tests to compare with a fixed
  // list.
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace zoomling::testing
