#pragma once
// Runs a program of the build as a test's peer: standard input from a string, standard
// output and error captured, or all three on a terminal the test holds.
// Header-only so that it needs no change to the support library's build.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramResult {
  int exitCode = -1;  // -1 when it did not exit normally
  std::string out;
  std::string err;
};

namespace program_run_detail {

inline std::vector<char*> Argv(const std::string& path, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

inline int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace program_run_detail

// Runs `path` with `args`, feeding `input` on standard input, until it exits; in
// `workingDir` when one is given.
inline ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& args,
                                const std::string& input = "", const std::string& workingDir = "") {
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
  auto argv = program_run_detail::Argv(path, args);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (!workingDir.empty() && chdir(workingDir.c_str()) != 0) _exit(126);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  ProgramResult result;
  signal(SIGPIPE, SIG_IGN);
  std::size_t written = 0;
  int inFd = in[1];
  if (input.empty()) close(inFd), inFd = -1;
  bool outOpen = true, errOpen = true;
  while (outOpen || errOpen) {
    pollfd fds[3] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}, {inFd, POLLOUT, 0}};
    // Wait as long as the program runs: a quiet spell (a packager at work on a loaded
    // machine) must not close its pipes under it. The test's own time limit bounds this.
    const int ready = poll(fds, 3, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buf[4096];
    for (int i = 0; i < 2; ++i) {
      if (!fds[i].revents) continue;
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buf, static_cast<std::size_t>(n));
      } else {
        (i == 0 ? outOpen : errOpen) = false;
      }
    }
    if (inFd >= 0 && fds[2].revents) {
      const ssize_t n = write(inFd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n <= 0 || written == input.size()) close(inFd), inFd = -1;
    }
  }
  if (inFd >= 0) close(inFd);
  close(out[0]);
  close(err[0]);
  result.exitCode = program_run_detail::Wait(pid);
  return result;
}

// Starts `path` with `args` with the terminal device `terminal` as its standard input,
// output and error; FinishProgram waits for it. `controlling`: in a session of its own
// with that terminal as its controlling terminal, as a login shell has it.
inline pid_t StartProgramOnTerminal(const std::string& path, const std::vector<std::string>& args,
                                    const std::string& terminal, bool controlling = false) {
  auto argv = program_run_detail::Argv(path, args);
  const pid_t pid = fork();
  if (pid == 0) {
    if (controlling && setsid() < 0) _exit(126);
    const int fd = open(terminal.c_str(), O_RDWR | (controlling ? 0 : O_NOCTTY));
    if (fd < 0 || (controlling && ioctl(fd, TIOCSCTTY, 0) != 0)) _exit(126);
    dup2(fd, 0);
    dup2(fd, 1);
    dup2(fd, 2);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

inline int FinishProgram(pid_t pid) { return program_run_detail::Wait(pid); }

}  // namespace testing_support
