#pragma once
// A fresh directory of a test's own, removed with everything in it when the test ends, unless
// ZOOMLING_KEEP_TEST_RUNS is set (to look at what a failing test left).

#include <filesystem>
#include <string>
#include <vector>

namespace zoomling::testing {

class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string PathOf(const std::string& name) const { return (path_ / name).string(); }
  void Put(const std::string& name, const std::string& bytes) const;
  std::string Get(const std::string& name) const;  // "" when missing
  std::vector<std::string> Entries() const;        // the names in it, sorted

 private:
  std::filesystem::path path_;
};

}  // namespace zoomling::testing
