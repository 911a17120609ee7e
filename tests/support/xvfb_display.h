#pragma once
// A display of Xvfb's of a test's own, for the window host to open its window on.

#include <sys/types.h>

#include <string>

namespace zoomling::testing {

class XvfbDisplay {
 public:
  // Starts the server on a display number of its own (offset keeps tests that run at once apart);
  // started() is false when there is no Xvfb or it did not come up.
  explicit XvfbDisplay(int offset = 0);
  ~XvfbDisplay() { Stop(); }
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  bool started() const { return started_; }
  const std::string& name() const { return name_; }  // ":N", for DISPLAY
  // Ends the server: the display goes away under whatever was shown on it.
  void Stop();

 private:
  pid_t server_ = -1;
  std::string name_;
  bool started_ = false;
};

}  // namespace zoomling::testing
