/*
 * Fails every PNG write, ignoring image and path, and overwrites error with the reason.
 */
#include "shell/platform/screen_image.h"

namespace zoomling {

bool WritePng(const RgbImage&, const std::string&, std::string& error) {
  error = "this build writes no PNG (the WebAssembly build has no libpng)";
  return false;
}

}  // namespace zoomling
