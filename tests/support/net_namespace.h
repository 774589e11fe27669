#pragma once
// Network namespaces that a test makes for itself and always removes again.
// Only root can make them; tests that need one skip otherwise.
#include <string>

namespace testing_support {

bool RunningAsRoot();

class NetNamespace {
 public:
  // A namespace with only a loopback interface, and an empty resolver configuration.
  explicit NetNamespace(const std::string& prefix);
  ~NetNamespace();
  NetNamespace(const NetNamespace&) = delete;
  NetNamespace& operator=(const NetNamespace&) = delete;

  const std::string& Name() const { return name_; }
  bool Ok() const { return ok_; }
  // What /etc/resolv.conf says to the programs that Run starts inside the namespace.
  void SetResolverConfiguration(const std::string& content) const;
  // Runs a shell command inside the namespace; returns its exit status.
  int Run(const std::string& command) const;

 private:
  std::string name_;
  bool ok_ = false;
};

}  // namespace testing_support
