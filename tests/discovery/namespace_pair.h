#pragma once
// Tests that broadcast run inside the throwaway namespace pair of scripts/netns: the test
// process starts itself again there for the one test, and the outer run only checks that
// the inner one passed. Root is needed; without it such tests skip.
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/net_namespace.h"

namespace discovery_testing {

// The source tree as the build configured it (a compiler cache may shorten __FILE__).
inline std::string SourceDir() { return VORLAN_SOURCE_DIR; }

inline std::string NetnsScript() { return SourceDir() + "/scripts/netns"; }

inline const char* ConverterNamespace() { return std::getenv("VORLAN_NETNS_CONVERTER"); }
inline bool InsideNamespacePair() { return ConverterNamespace() != nullptr; }

// The exit status of this very test, run again inside a new namespace pair.
inline int RerunInsideNamespacePair() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command = "'" + NetnsScript() + "' -- '" + self + "' --gtest_filter='" +
                              info->test_suite_name() + "." + info->name() + "' --gtest_color=no";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the rest of the test body only inside the namespace pair.
#define RUN_INSIDE_NAMESPACE_PAIR()                                                               \
  do {                                                                                            \
    if (!::discovery_testing::InsideNamespacePair()) {                                            \
      if (!::testing_support::RunningAsRoot())                                                    \
        GTEST_SKIP() << "needs root: broadcasts are only sent inside network namespaces made "    \
                        "for the test (scripts/netns)";                                           \
      ASSERT_EQ(::discovery_testing::RerunInsideNamespacePair(), 0) << "the run inside failed";   \
      return;                                                                                     \
    }                                                                                             \
  } while (0)

// Moves the calling thread into the converter side for its lifetime (a network namespace
// is per thread), so that a test thread can play a converter.
class OnConverterSide {
 public:
  OnConverterSide() {
    own_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int target = open((std::string("/run/netns/") + ConverterNamespace()).c_str(), O_RDONLY | O_CLOEXEC);
    const bool entered = own_ >= 0 && target >= 0 && setns(target, CLONE_NEWNET) == 0;
    if (target >= 0) close(target);
    if (!entered) throw std::runtime_error("cannot enter the converter namespace");
  }
  ~OnConverterSide() {
    setns(own_, CLONE_NEWNET);
    close(own_);
  }
  OnConverterSide(const OnConverterSide&) = delete;
  OnConverterSide& operator=(const OnConverterSide&) = delete;

 private:
  int own_ = -1;
};

}  // namespace discovery_testing
