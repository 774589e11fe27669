#pragma once
// What the stand-in programs share: their option numbers, their loopback listener and the
// way main() parses options, prints usage and runs.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "vorlan/package_version.h"

namespace standin {

// The whole text is a decimal number within [low, high].
bool ParseNumber(const std::string& text, long long low, long long high, long long& value);

// A non-blocking TCP listener on 127.0.0.1:port (0: any free port); -1 with the reason in
// `error`, otherwise the descriptor, with the port it got in `boundPort`.
int ListenOnLoopback(int port, int& boundPort, std::string& error);

// Reads a flash image named on the command line: a regular file of at most 1 MiB.
bool ReadFlashFile(const std::string& path, std::string& flash, std::string& error);

// Waits until `fd` takes more bytes, at most until `deadline`; a signal does not start
// the wait again. False when the time ran out or the descriptor failed or hung up.
bool WaitWritable(int fd, std::chrono::steady_clock::time_point deadline);

// main() of a stand-in: options, usage on error (status 2) or on --help, the version on
// --version, then Run.
template <typename Options, typename Parse, typename Usage, typename Run>
int Main(const char* program, int argc, char** argv, Parse parse, Usage usage, Run run) {
  std::string error;
  std::optional<Options> options = parse(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::fprintf(stderr, "%s: %s\n%s", program, error.c_str(), usage().c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(usage().c_str(), stdout);
    return 0;
  }
  if (options->version) {
    std::printf("%s\n", vorlan::VersionLine(program).c_str());
    return 0;
  }
  return run(*options);
}

}  // namespace standin
