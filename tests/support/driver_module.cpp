#include "tests/support/driver_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>

namespace testing_support {

DriverModule::DriverModule() : source_(BinDir() + "/VorlanCDComServer.so"), dir_(ownDir_.Path()) { Load(); }

DriverModule::DriverModule(const std::string& dir) : source_(BinDir() + "/VorlanCDComServer.so"), dir_(dir) { Load(); }

DriverModule::DriverModule(const OtherBuild& build) : source_(build.module), dir_(ownDir_.Path()) { Load(); }

DriverModule::~DriverModule() { Unload(); }

void DriverModule::Load() {
  path_ = dir_ + "/VorlanCDComServer.so";
  std::filesystem::copy_file(source_, path_,
                             std::filesystem::copy_options::overwrite_existing);
  handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw std::runtime_error(std::string("dlopen: ") + dlerror());
  gw1 = reinterpret_cast<Gw1>(Symbol("gw1"));
  aso1 = reinterpret_cast<Aso1>(Symbol("aso1"));
  GetVersionScalesDLL = reinterpret_cast<Version>(Symbol("GetVersionScalesDLL"));
  GetFailureReasonScalesDLL = reinterpret_cast<FailureReason>(Symbol("GetFailureReasonScalesDLL"));
  HoldPortsBetweenCalls = reinterpret_cast<HoldPorts>(Symbol("HoldPortsBetweenCalls"));
}

void* DriverModule::Symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

void DriverModule::Unload() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
  gw1 = nullptr;
  aso1 = nullptr;
  GetVersionScalesDLL = nullptr;
  GetFailureReasonScalesDLL = nullptr;
  HoldPortsBetweenCalls = nullptr;
}

}  // namespace testing_support
