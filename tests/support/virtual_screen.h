#pragma once
// A virtual X screen for tests that draw windows (Xvfb on a display number it picks itself,
// never the developer's display), with a window manager on it where one is asked for; both
// stopped by their process ids when the test ends.
#include <sys/types.h>

#include <string>

namespace testing_support {

class VirtualScreen {
 public:
  explicit VirtualScreen(int width = 1280, int height = 1024);
  ~VirtualScreen();
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  bool Ok() const { return !display_.empty(); }
  // ":N", for DISPLAY.
  const std::string& Display() const { return display_; }
  // Runs a window manager of the system (such as icewm) on the screen until the screen stops;
  // false when it has not taken the screen within a few seconds.
  bool StartWindowManager(const std::string& program);
  // Saves the screen, or the part `area` ("WxH+X+Y"), as a PNG file (ImageMagick's import);
  // false when it failed.
  bool Capture(const std::string& pngPath, const std::string& area = "") const;

 private:
  pid_t pid_ = -1;
  pid_t managerPid_ = -1;
  std::string display_;
};

}  // namespace testing_support
