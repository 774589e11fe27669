// Reading a whole file that may be anything: a FIFO or a device never holds the reader,
// anything but a regular file is refused before it is read, and a file over the limit is
// refused without being read.
#include "platform/file_read.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/support/unusual_files.h"

using platform::FileReadStatus;
using testing_support::TempDir;

namespace {

constexpr std::size_t kLimit = 1000;

struct Outcome {
  FileReadStatus status = FileReadStatus::Failed;
  std::size_t size = 0;
  std::string reason;
};

// The read runs in a child that an alarm ends: a reader that blocks fails the test in
// seconds instead of hanging it.
Outcome ReadWithin(const std::string& path, std::size_t limit, unsigned seconds = 5) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    alarm(seconds);
    std::string bytes, reason;
    const FileReadStatus status = platform::ReadRegularFile(path, limit, bytes, reason);
    const std::string report = std::to_string(static_cast<int>(status)) + " " + std::to_string(bytes.size()) + " " + reason;
    if (write(pipeFds[1], report.data(), report.size()) < 0) _exit(3);
    _exit(0);
  }
  close(pipeFds[1]);
  std::string report;
  char buffer[256];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  Outcome outcome;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    outcome.reason = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM ? "blocked" : "child failed";
    return outcome;
  }
  const std::size_t first = report.find(' ');
  const std::size_t second = report.find(' ', first + 1);
  outcome.status = static_cast<FileReadStatus>(std::stoi(report.substr(0, first)));
  outcome.size = std::stoul(report.substr(first + 1, second - first - 1));
  outcome.reason = report.substr(second + 1);
  return outcome;
}

}  // namespace

TEST(ReadRegularFile, RefusesWhatIsNoRegularFileOrTooLargeWithoutBlocking) {
  TempDir dir;
  testing_support::WriteFile(dir.File("small"), "[GLOBALP]\nActivSeen=1\n");
  testing_support::MakeFileOfSize(dir.File("at-limit"), kLimit);
  testing_support::MakeFileOfSize(dir.File("over-limit"), kLimit + 1);
  testing_support::WriteFile(dir.File("empty"), "");
  testing_support::MakeFifo(dir.File("fifo"));
  testing_support::MakeLinkToDevZero(dir.File("zero"));
  std::filesystem::create_symlink(dir.File("small"), dir.File("link-to-small"));
  std::filesystem::create_directory(dir.File("directory"));

  struct Case {
    const char* name;
    FileReadStatus status;
    std::size_t size;
  } cases[] = {
      {"small", FileReadStatus::Read, 22},
      {"at-limit", FileReadStatus::Read, kLimit},
      {"empty", FileReadStatus::Read, 0},
      {"link-to-small", FileReadStatus::Read, 22},
      {"over-limit", FileReadStatus::TooLarge, 0},
      {"fifo", FileReadStatus::NotRegular, 0},  // no writer: an ordinary open would wait for ever
      {"zero", FileReadStatus::NotRegular, 0},  // endless: an ordinary read would exhaust the memory
      {"directory", FileReadStatus::NotRegular, 0},
      {"missing", FileReadStatus::Missing, 0},
      {"missing/below", FileReadStatus::Missing, 0},
  };
  for (const Case& c : cases) {
    const Outcome got = ReadWithin(dir.File(c.name), kLimit);
    EXPECT_EQ(got.status, c.status) << c.name << ": " << got.reason;
    EXPECT_EQ(got.size, c.size) << c.name;
    std::string reason;
    if (c.status == FileReadStatus::NotRegular) reason = platform::NotRegularFileText();
    if (c.status == FileReadStatus::TooLarge) reason = platform::FileTooLargeText(kLimit);
    if (c.status == FileReadStatus::Missing) reason = std::strerror(ENOENT);
    EXPECT_EQ(got.reason, reason) << c.name;
  }
}
