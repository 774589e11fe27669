#include "platform/console.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>


namespace platform::console {
namespace {

// While a secret is typed on a terminal, echo is off. A signal that ends or stops the
// program must not leave the user's terminal that way: the handlers put the terminal back
// and then let the signal take its usual course; when the program continues after a stop,
// echo goes off again and the prompt is shown once more. The handlers use only calls that
// are safe in a signal handler (tcsetattr, sigaction, raise, write).
struct SecretEntry {
  int terminal = -1;
  termios saved{};  // as the user had it
  termios quiet{};  // without echo
  const char* prompt = "";
  std::size_t promptLength = 0;
};

SecretEntry entry;
volatile sig_atomic_t entering = 0;

constexpr int kEndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
struct sigaction previousEnding[sizeof kEndingSignals / sizeof kEndingSignals[0]];
struct sigaction previousStop, previousContinue;

void WriteAll(int fd, const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, text, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    length -= static_cast<std::size_t>(n);
  }
}

void OnEndingSignal(int signal) {
  const int savedErrno = errno;
  tcsetattr(entry.terminal, TCSANOW, &entry.saved);
  // The signal's own action again; raised here, it arrives as soon as this handler returns.
  for (std::size_t i = 0; i < sizeof kEndingSignals / sizeof kEndingSignals[0]; ++i)
    if (kEndingSignals[i] == signal) sigaction(signal, &previousEnding[i], nullptr);
  raise(signal);
  errno = savedErrno;
}

void OnStop(int) {
  const int savedErrno = errno;
  tcsetattr(entry.terminal, TCSANOW, &entry.saved);
  sigaction(SIGTSTP, &previousStop, nullptr);
  raise(SIGTSTP);
  errno = savedErrno;
}

void InstallStopHandler();

void OnContinue(int) {
  const int savedErrno = errno;
  if (entering) {
    InstallStopHandler();
    tcsetattr(entry.terminal, TCSANOW, &entry.quiet);
    WriteAll(STDERR_FILENO, "\n", 1);
    WriteAll(STDERR_FILENO, entry.prompt, entry.promptLength);
  }
  errno = savedErrno;
}

// Installs `handler` for `signal`, keeping what was there; a signal the program ignores
// stays ignored.
void Install(int signal, void (*handler)(int), struct sigaction& previous) {
  sigaction(signal, nullptr, &previous);
  if (previous.sa_handler == SIG_IGN) return;
  struct sigaction action{};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // A read interrupted by a stop and a continue goes on by itself.
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

void InstallStopHandler() {
  struct sigaction unused{};
  Install(SIGTSTP, OnStop, unused);
}

void BeginQuietEntry(int terminal, const termios& saved, const std::string& prompt) {
  entry.terminal = terminal;
  entry.saved = saved;
  entry.quiet = saved;
  entry.quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
  entry.prompt = prompt.c_str();
  entry.promptLength = prompt.size();
  for (std::size_t i = 0; i < sizeof kEndingSignals / sizeof kEndingSignals[0]; ++i)
    Install(kEndingSignals[i], OnEndingSignal, previousEnding[i]);
  Install(SIGTSTP, OnStop, previousStop);
  Install(SIGCONT, OnContinue, previousContinue);
  entering = 1;
  // Echo goes off before the prompt shows, so nothing typed after the prompt is echoed.
  tcsetattr(terminal, TCSAFLUSH, &entry.quiet);
  WriteAll(STDERR_FILENO, entry.prompt, entry.promptLength);
}

void EndQuietEntry() {
  tcsetattr(entry.terminal, TCSAFLUSH, &entry.saved);
  entering = 0;
  for (std::size_t i = 0; i < sizeof kEndingSignals / sizeof kEndingSignals[0]; ++i)
    sigaction(kEndingSignals[i], &previousEnding[i], nullptr);
  sigaction(SIGTSTP, &previousStop, nullptr);
  sigaction(SIGCONT, &previousContinue, nullptr);
  WriteAll(STDERR_FILENO, "\n", 1);
}

// One line from standard input, read byte by byte so that nothing past the line is taken
// from the input.
bool ReadLine(std::string& line) {
  return detail::ReadSecretBytes(
      [] {
        for (;;) {
          unsigned char c = 0;
          const ssize_t n = read(STDIN_FILENO, &c, 1);
          if (n < 0 && errno == EINTR) continue;
          return n == 1 ? int{c} : -1;
        }
      },
      line);
}

}  // namespace

void UseUnicodeConsoleOutput() {}

bool WritesCharactersToConsole() { return false; }

bool StdinIsTerminal() { return isatty(STDIN_FILENO) == 1; }

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool ReadSecretLine(const std::string& prompt, std::string& line) {
  termios saved{};
  const bool terminal = StdinIsTerminal() && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (!terminal) return ReadLine(line);
  std::cerr << std::flush;
  BeginQuietEntry(STDIN_FILENO, saved, prompt);
  const bool got = ReadLine(line);
  EndQuietEntry();
  return got;
}

}  // namespace platform::console
