#pragma once
// One Native component object's life as the platform leads it: the module loaded and its
// exports found, GetClassNames, SetPlatformCapabilities, GetAttachType, GetClassObject,
// Init with the host's connection, setMemManager, GetInfo, RegisterExtensionAs, SetLocale;
// then members found by name and called with UTF-16 strings; at the end Done, DestroyObject,
// and the check that every block of the host's memory manager came back and that nothing
// was freed that the manager never gave.
#include <string>
#include <vector>

#include "platform/library.h"
#include "sim/onec-host/native_platform.h"

namespace onec_host {

class NativeSession {
 public:
  NativeSession() = default;
  ~NativeSession();
  NativeSession(const NativeSession&) = delete;
  NativeSession& operator=(const NativeSession&) = delete;

  bool Start(const std::string& modulePath, std::string& error);
  // SentText (by its Russian name unless `english`) with the key (a number when it reads as
  // one) and the text; `answer` is the result as text.
  bool Send(const std::string& key, const std::string& text, bool english, std::string& answer, std::string& error);
  // Reads GetVersion / SettingsFile.
  bool Version(bool english, std::string& version, std::string& error);
  bool SettingsFile(bool english, std::string& path, std::string& error);
  // Writes SettingsFile.
  bool SetSettingsFile(const std::string& path, bool english, std::string& error);
  // Calls every method of the object once, through every slot, and says what each answered.
  bool Members(std::vector<std::string>& lines, std::string& error);
  // Any method by name, as the platform calls one: FindMethod, the parameter count checked
  // against GetNParams, CallAsFunc. False, with the reason, when the method is missing, the
  // count differs (unless `anyCount`) or CallAsFunc fails.
  bool CallFunction(const std::u16string& name, native_abi::Variant* parameters, long count,
                    native_abi::Variant& result, std::string& error, bool anyCount = false);
  // A value as the host shows it; strings are freed through the memory manager.
  std::string TakeValue(native_abi::Variant& value);

  // Done (unless `skipDone`), DestroyObject, the memory check, and the module unloaded.
  bool Finish(bool skipDone, std::string& error);

  // What the host did, and (prefixed "connection:") what the component called on its connection.
  std::vector<std::string> Trace() const;

  // For callers that drive the object's slots themselves (native_abi::Call).
  void* Object() const { return object_; }
  NativeMemoryManager& Memory() { return memory_; }

 private:
  using GetClassNamesFunction = const native_abi::Char16* (*)();
  using GetClassObjectFunction = long (*)(const native_abi::Char16*, void**);
  using DestroyObjectFunction = long (*)(void**);
  using SetPlatformCapabilitiesFunction = int (*)(int);
  using GetAttachTypeFunction = int (*)();

  bool ReadProperty(const std::u16string& name, std::string& text, std::string& error);
  // The name's text (freed through the memory manager), or "none" for null.
  std::string TakeName(const native_abi::Char16* name);

  platform::SharedLibrary module_;
  DestroyObjectFunction destroyObject_ = nullptr;
  NativeMemoryManager memory_;
  NativeConnection connection_;
  void* object_ = nullptr;
  std::vector<std::string> trace_;
};

}  // namespace onec_host
