/*
 * Loads a file's raw bytes by streaming its whole buffer into a string at once.
 */
#include "tests/support/file_contents.h"

#include <fstream>
#include <sstream>

namespace zoomling::testing {

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace zoomling::testing
