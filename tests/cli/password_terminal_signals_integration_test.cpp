// displayctl password set on a terminal when the user presses Ctrl-C, Ctrl-\ or Ctrl-Z at
// the prompt: the terminal gets its echo back, and after a stop and a continue the prompt
// comes again with echo off.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/program_run.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::PseudoTerminal;

// A program run as a shell runs a job: a session of its own with the pseudo-terminal as
// its controlling terminal, the program alone in the foreground process group. So the
// keys typed on the terminal reach it as signals, and a stop really stops it (its group
// has a parent, the session's leader, in another group of the session).
class TerminalJob {
 public:
  TerminalJob(const std::string& program, const std::vector<std::string>& args, const std::string& terminal) {
    int report[2];
    if (pipe(report) != 0) return;
    leader_ = fork();
    if (leader_ == 0) {
      close(report[0]);
      setsid();
      const int fd = open(terminal.c_str(), O_RDWR);
      if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) != 0) _exit(120);
      const pid_t job = fork();
      if (job == 0) {
        setpgid(0, 0);
        // Taking the terminal from the background needs SIGTTOU held off for the moment.
        sigset_t ttou, old;
        sigemptyset(&ttou);
        sigaddset(&ttou, SIGTTOU);
        sigprocmask(SIG_BLOCK, &ttou, &old);
        tcsetpgrp(fd, getpid());
        sigprocmask(SIG_SETMASK, &old, nullptr);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        dup2(fd, 0);
        dup2(fd, 1);
        dup2(fd, 2);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
      }
      setpgid(job, job);
      if (write(report[1], &job, sizeof job) != sizeof job) _exit(121);
      close(report[1]);
      // Wait through stops until the job ends; pass on how it ended.
      int status = 0;
      while (waitpid(job, &status, WUNTRACED) == job && WIFSTOPPED(status)) {
      }
      _exit(WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status));
    }
    close(report[1]);
    if (read(report[0], &job_, sizeof job_) != sizeof job_) job_ = -1;
    close(report[0]);
  }
  ~TerminalJob() {
    if (job_ > 0) kill(job_, SIGKILL);
    if (leader_ > 0) Wait();
  }

  pid_t Job() const { return job_; }
  // How the job ended: its exit status, or 128 + the signal that ended it.
  int Wait() {
    if (leader_ <= 0) return -1;
    const int code = testing_support::FinishProgram(leader_);
    leader_ = -1;
    job_ = -1;
    return code;
  }
  // The job's state letter in /proc ('T': stopped).
  char State() const {
    std::ifstream stat("/proc/" + std::to_string(job_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : '?';
  }
  bool WaitForState(char state) const {
    for (int i = 0; i < 100; ++i) {
      if (State() == state) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

 private:
  pid_t leader_ = -1;
  pid_t job_ = -1;
};

bool EchoOn(const PseudoTerminal& terminal) { return (terminal.LineSettings().c_lflag & ECHO) != 0; }

// The terminal as a user's shell leaves it: lines, echo, and the keys that send signals.
void MakeCooked(const PseudoTerminal& terminal) {
  termios tio = terminal.LineSettings();
  tio.c_iflag = ICRNL | IXON | BRKINT;
  tio.c_oflag = OPOST | ONLCR;
  tio.c_lflag = ISIG | ICANON | IEXTEN | ECHO | ECHOE | ECHOK;
  tio.c_cc[VINTR] = 0x03;
  tio.c_cc[VQUIT] = 0x1c;
  tio.c_cc[VSUSP] = 0x1a;
  tio.c_cc[VEOF] = 0x04;
  tcsetattr(terminal.MasterFd(), TCSANOW, &tio);
}

// Reads the terminal until `text` has been seen `times` times in all.
bool SeenTimes(PseudoTerminal& terminal, std::string& seen, const std::string& text, int times) {
  const auto count = [&] {
    int n = 0;
    for (auto at = seen.find(text); at != std::string::npos; at = seen.find(text, at + text.size())) ++n;
    return n;
  };
  for (int i = 0; i < 50 && count() < times; ++i) seen += terminal.Drain(100);
  return count() >= times;
}

class PasswordOnTerminal : public ::testing::Test {
 protected:
  std::vector<std::string> SetArgs() const { return {"password", "set", "--settings", settings_}; }
  static std::string Displayctl() { return testing_support::BinDir() + "/displayctl"; }

  testing_support::TempDir dir_;
  std::string settings_ = dir_.File("settings.ini");
};

}  // namespace

TEST_F(PasswordOnTerminal, EndingKeysGiveTheEchoBack) {
  struct Case {
    const char* name;
    const char* key;
    int signal;
  } cases[] = {{"CtrlC", "\x03", SIGINT}, {"CtrlBackslash", "\x1c", SIGQUIT}};
  for (const Case& c : cases) {
    PseudoTerminal terminal;
    MakeCooked(terminal);
    ASSERT_TRUE(EchoOn(terminal));
    TerminalJob job(Displayctl(), SetArgs(), terminal.SlavePath());
    ASSERT_GT(job.Job(), 0) << c.name;
    std::string seen;
    ASSERT_TRUE(SeenTimes(terminal, seen, "Введите пароль: ", 1)) << c.name << ": " << seen;
    EXPECT_FALSE(EchoOn(terminal)) << c.name << ": echo is off while the password is typed";
    terminal.Write("half");
    terminal.Write(c.key);
    EXPECT_EQ(job.Wait(), 128 + c.signal) << c.name << ": the signal ends the program as it would have";
    EXPECT_TRUE(EchoOn(terminal)) << c.name << ": the terminal is left without echo";
    EXPECT_FALSE(std::filesystem::exists(settings_)) << c.name;
  }
}

TEST_F(PasswordOnTerminal, AStopGivesTheEchoBackAndAContinueAsksAgain) {
  PseudoTerminal terminal;
  MakeCooked(terminal);
  TerminalJob job(Displayctl(), SetArgs(), terminal.SlavePath());
  ASSERT_GT(job.Job(), 0);
  std::string seen;
  ASSERT_TRUE(SeenTimes(terminal, seen, "Введите пароль: ", 1)) << seen;
  terminal.Write("half");
  terminal.Write("\x1a");
  ASSERT_TRUE(job.WaitForState('T')) << "Ctrl-Z stops the program";
  EXPECT_TRUE(EchoOn(terminal)) << "the stopped program left the terminal without echo";

  kill(job.Job(), SIGCONT);
  ASSERT_TRUE(SeenTimes(terminal, seen, "Введите пароль: ", 2)) << "the prompt comes again: " << seen;
  EXPECT_FALSE(EchoOn(terminal)) << "echo is off again";
  terminal.Write("Stop-and-go-1\n");
  ASSERT_TRUE(SeenTimes(terminal, seen, "Подтверждение: ", 1)) << seen;
  terminal.Write("Stop-and-go-1\n");
  EXPECT_EQ(job.Wait(), 0) << seen;
  seen += terminal.Drain(100);
  EXPECT_EQ(seen.find("Stop-and-go-1"), std::string::npos) << "the password was echoed: " << seen;
  EXPECT_TRUE(EchoOn(terminal));
  const auto check =
      testing_support::RunProgram(Displayctl(), {"password", "check", "--settings", settings_}, "Stop-and-go-1\n");
  EXPECT_EQ(check.exitCode, 0) << check.err;
}
