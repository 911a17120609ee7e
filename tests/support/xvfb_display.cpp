/*
 * Starts an Xvfb server as a child process, waits for its socket to appear, and ends it on Stop or
 * destruction.
 */
#include "tests/support/xvfb_display.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace zoomling::testing {
namespace {
constexpr char kXvfb[] = "/usr/bin/Xvfb";
}  // namespace

XvfbDisplay::XvfbDisplay(int offset) {
  if (access(kXvfb, X_OK) != 0) return;
  // Numbers run from 100 to 899: process 1234 with offset 1 gets 100 + 435, display 535.
  const int display_number = 100 + (getpid() + offset) % 800;
  name_ = ":" + std::to_string(display_number);
  server_ = fork();
  if (server_ < 0) return;
  if (server_ == 0) {
    execl(kXvfb, kXvfb, name_.c_str(), "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit leaves without running the parent's exit handlers in
    // the child.
    _exit(127);
  }
  const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display_number);
  // Waits at most 100 times 50 ms, about five seconds.
  for (int wait = 0; wait < 100 && !std::filesystem::exists(socket); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  started_ = std::filesystem::exists(socket);
}

void XvfbDisplay::Stop() {
  if (server_ <= 0) return;
  kill(server_, SIGTERM);
  waitpid(server_, nullptr, 0);
  // Makes a second Stop, such as the destructor's, do nothing.
  server_ = -1;
}

}  // namespace zoomling::testing
