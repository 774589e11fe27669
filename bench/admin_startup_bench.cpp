// DisplayAdmin's start-up: from starting the process to the main window shown (with ten
// displays loaded), and the resident memory then, on the offscreen platform.
// Targets: at most 0.5 s and 60 MiB.
// Each iteration starts this program again in child mode, which runs the tool's program
// body with a private copy of the driver and reports through a pipe once the window is up.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "admin/qt/main_window.h"
#include "admin/qt/program.h"
#include "tests/support/driver_module.h"
#include "tests/support/scoped_runtime_dir.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

constexpr char kChildFlag[] = "--startup-child";

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Child: argv = program, flag, directory (driver copy and settings.ini), report descriptor.
int RunChild(int argc, char** argv) {
  const std::string dir = argv[2];
  const int report = std::stoi(argv[3]);
  testing_support::DriverModule driver(dir);
  admin::ProgramOptions options;
  options.settingsPath = dir + "/settings.ini";
  options.driver.vr1 = reinterpret_cast<int32_t (*)()>(driver.Symbol("vr1"));
  options.driver.gw1 = driver.gw1;
  options.driver.GetVersionScalesDLL = driver.GetVersionScalesDLL;
  options.driver.HoldPortsBetweenCalls = driver.HoldPortsBetweenCalls;
  options.afterStart = [report](admin::MainWindow&) {
    // Once the events of the showing (layout, first paint) have been handled.
    QTimer::singleShot(0, [report] {
      const std::string kib = std::to_string(ResidentKiB()) + "\n";
      (void)!write(report, kib.data(), kib.size());
      QCoreApplication::quit();
    });
  };
  int qtArgc = 1;
  return admin::RunProgram(qtArgc, argv, options);
  (void)argc;
}

void BM_StartToMainWindowShown(benchmark::State& state) {
  testing_support::TempDir dir;
  std::string settings;
  for (int i = 0; i < 10; ++i)
    settings += "[VORLANCD" + std::to_string(i) + "]\r\nfNum=" + std::to_string(i + 1) +
                "\r\nfComPortName=/dev/vorlan-missing" + std::to_string(i) + "\r\n";
  testing_support::WriteFile(dir.File("settings.ini"), settings);
  testing_support::ScopedRuntimeDir runtime;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  char self[4096] = {};
  const ssize_t selfLength = readlink("/proc/self/exe", self, sizeof self - 1);
  if (selfLength <= 0) {
    state.SkipWithError("cannot find this program");
    return;
  }

  double rssMiB = 0;
  for (auto _ : state) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      state.SkipWithError("pipe");
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 100);  // the report end, kept open in the child
    const std::string fd = "100";
    char* args[] = {self, const_cast<char*>(kChildFlag), const_cast<char*>(dir.Path().c_str()),
                    const_cast<char*>(fd.c_str()), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char buffer[64] = {};
    const ssize_t got = spawned == 0 ? read(fds[0], buffer, sizeof buffer - 1) : -1;
    const auto shown = std::chrono::steady_clock::now();
    close(fds[0]);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    if (got <= 0) {
      state.SkipWithError("the child did not report the window");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
    rssMiB = std::max(rssMiB, std::stol(buffer) / 1024.0);
  }
  state.counters["rss_MiB"] = rssMiB;
}
BENCHMARK(BM_StartToMainWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], kChildFlag) == 0) return RunChild(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
