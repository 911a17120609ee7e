#include "base/png/png_file.h"

namespace zoomling {

bool WritePng(const RgbImage&, const std::string&, std::string& error) {
  error = "this build writes no PNG (the WebAssembly build has no libpng)";
  return false;
}

}  // namespace zoomling
