#pragma once
// Loading a shared module at run time and finding its exported functions by name.
#include <string>

namespace platform {

class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // False, with the system's text, when the module cannot be loaded.
  bool Open(const std::string& path, std::string& error);
  // The exported symbol, or null.
  void* Symbol(const char* name) const;
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};

// The file name of a module on this system: "VorlanCDComServer" -> "VorlanCDComServer.so".
std::string SharedLibraryFileName(const std::string& baseName);

}  // namespace platform
