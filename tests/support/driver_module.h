#pragma once
// A private copy of the built driver module, loaded with dlopen: every copy has its own
// process-wide display table, so tests do not see each other's displays.
#include <cstdint>
#include <string>

#include "tests/support/temp_dir.h"

namespace testing_support {

class DriverModule {
 public:
  using Gw1 = int32_t (*)(int32_t, const char*);
  using Aso1 = int32_t (*)(const char*, int32_t, int32_t, int32_t, const char*, int32_t);
  using Version = int32_t (*)(char*, int32_t);
  using Vr1 = int32_t (*)();
  using FailureReason = int32_t (*)(int32_t, char*, int32_t);
  using HoldPorts = int32_t (*)(int32_t);

  // Copies BinDir()/VorlanCDComServer.so into a fresh directory (or into `dir`) and loads it.
  DriverModule();
  explicit DriverModule(const std::string& dir);
  // The same with the module of another build (a benchmark compares two).
  struct OtherBuild {
    std::string module;  // its VorlanCDComServer.so
  };
  explicit DriverModule(const OtherBuild& build);
  ~DriverModule();
  DriverModule(const DriverModule&) = delete;
  DriverModule& operator=(const DriverModule&) = delete;

  const std::string& Directory() const { return dir_; }
  const std::string& Path() const { return path_; }
  void* Symbol(const char* name) const;
  // Unloads the module (the destructor does it too).
  void Unload();

  Gw1 gw1 = nullptr;
  Aso1 aso1 = nullptr;
  Version GetVersionScalesDLL = nullptr;
  FailureReason GetFailureReasonScalesDLL = nullptr;
  HoldPorts HoldPortsBetweenCalls = nullptr;

 private:
  void Load();
  TempDir ownDir_;
  std::string source_;
  std::string dir_;
  std::string path_;
  void* handle_ = nullptr;
};

}  // namespace testing_support
