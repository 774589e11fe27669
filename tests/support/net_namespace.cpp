#include "tests/support/net_namespace.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace testing_support {
namespace {
int Shell(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

bool RunningAsRoot() { return geteuid() == 0; }

NetNamespace::NetNamespace(const std::string& prefix) {
  name_ = prefix + "-" + std::to_string(getpid());
  if (!RunningAsRoot()) return;
  std::filesystem::create_directories("/etc/netns/" + name_);
  std::ofstream("/etc/netns/" + name_ + "/resolv.conf") << "";
  ok_ = Shell("ip netns add " + name_ + " && ip netns exec " + name_ + " ip link set lo up") == 0;
}

NetNamespace::~NetNamespace() {
  if (RunningAsRoot()) Shell("ip netns del " + name_ + " 2>/dev/null");
  std::error_code ec;
  std::filesystem::remove_all("/etc/netns/" + name_, ec);
}

void NetNamespace::SetResolverConfiguration(const std::string& content) const {
  std::ofstream("/etc/netns/" + name_ + "/resolv.conf", std::ios::trunc) << content;
}

int NetNamespace::Run(const std::string& command) const {
  return Shell("ip netns exec " + name_ + " " + command);
}

}  // namespace testing_support
