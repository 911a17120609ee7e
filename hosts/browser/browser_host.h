#pragma once
// The page's host: the canvas, the keyboard, the speaker through the page's audio, the files in
// the browser's storage. It talks to the page through html5.h and the functions of
// browser_page.js; nothing else of the page shows outside its own source files.

#include <memory>
#include <optional>
#include <string>

#include "hosts/script/script.h"
#include "shell/platform/host.h"
#include "shell/platform/pc.h"

namespace zoomling {

struct BrowserHostSettings {
  PcSettings pc;                 // the start clock, machine and command line the session keeps
  std::optional<Script> replay;  // a shared recording to watch, which the player may take over
  std::string trace_path;        // the run's trace in the program's own file system; empty: none
};

std::unique_ptr<Host> MakeBrowserHost(BrowserHostSettings settings);

}  // namespace zoomling
