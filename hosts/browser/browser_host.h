#pragma once
// The page's host: the canvas, the keyboard, the speaker through the page's audio, the files in
// the browser's storage. It talks to the page through html5.h and the functions of
// browser_page.js; nothing else of the page shows outside its own source files.

#include <memory>

#include "shell/platform/host.h"

namespace zoomling {

std::unique_ptr<Host> MakeBrowserHost();

}  // namespace zoomling
