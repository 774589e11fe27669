#pragma once
// A virtual X screen for tests that draw windows (Xvfb on a display number it picks itself,
// never the developer's display), stopped by its process id when the test ends.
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
  // Saves the screen, or the part `area` ("WxH+X+Y"), as a PNG file (ImageMagick's import);
  // false when it failed.
  bool Capture(const std::string& pngPath, const std::string& area = "") const;

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace testing_support
