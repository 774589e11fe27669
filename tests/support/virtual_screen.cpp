#include "tests/support/virtual_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace testing_support {

VirtualScreen::VirtualScreen(int width, int height) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  pid_ = fork();
  if (pid_ == 0) {
    // The display number goes to descriptor 3; nothing else is printed anywhere.
    dup2(fds[1], 3);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd wait{fds[0], POLLIN, 0};
  char c = 0;
  // The server writes its number once it accepts clients.
  while (pid_ > 0 && poll(&wait, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (!number.empty()) display_ = ":" + number;
}

VirtualScreen::~VirtualScreen() {
  if (managerPid_ > 0) {
    kill(managerPid_, SIGTERM);
    waitpid(managerPid_, nullptr, 0);
  }
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

bool VirtualScreen::StartWindowManager(const std::string& program) {
  if (!Ok() || managerPid_ > 0) return false;
  managerPid_ = fork();
  if (managerPid_ == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    setenv("DISPLAY", display_.c_str(), 1);
    execlp(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (managerPid_ < 0) return false;
  // A window manager that runs names its check window on the root window (EWMH).
  const std::string check = "xprop -display " + display_ + " -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'";
  for (int i = 0; i < 100; ++i) {
    if (waitpid(managerPid_, nullptr, WNOHANG) == managerPid_) {
      managerPid_ = -1;
      return false;
    }
    if (std::system(check.c_str()) == 0) return true;
    usleep(50 * 1000);
  }
  return false;
}

bool VirtualScreen::Capture(const std::string& pngPath, const std::string& area) const {
  if (!Ok()) return false;
  const std::string crop = area.empty() ? "" : " -crop '" + area + "' +repage";
  const std::string command =
      "import -display " + display_ + " -window root" + crop + " '" + pngPath + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

}  // namespace testing_support
