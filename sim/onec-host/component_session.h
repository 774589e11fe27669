#pragma once
// One component's life as the host platform leads it: found by ProgID in the registry,
// created, initialised with the host's connection, called, shut down with Done, released,
// and its module asked whether it can be unloaded. Every failed COM call ends the step
// with a message that names the call and its result.
#include <string>

#include "driver/com_component/onec.h"
#include "platform/com/unknown.h"
#include "sim/onec-host/host_connection.h"

namespace onec_host {

class ComponentSession {
 public:
  explicit ComponentSession(HostConnection& connection) : connection_(connection) {}
  ~ComponentSession();
  ComponentSession(const ComponentSession&) = delete;
  ComponentSession& operator=(const ComponentSession&) = delete;

  // Creates the object of the ProgID's class, runs Init, GetInfo and RegisterExtensionAs.
  bool Start(const std::string& progId, std::string& error);
  // Calls the method SentText (by its Russian name unless `english`) as a function with
  // the key, as a number when it reads as one, and the text; `answer` is the result as text.
  bool Send(const std::string& key, const std::string& text, bool english, std::string& answer, std::string& error);
  // Reads the property GetVersion (by its Russian name unless `english`).
  bool Version(bool english, std::string& version, std::string& error);
  // Done (unless `skipDone`), the final release, then the checks that the component let go
  // of every reference to the connection and that its module can be unloaded.
  bool Finish(bool skipDone, std::string& error);

 private:
  HostConnection& connection_;
  com::CLSID clsid_{};
  com::ComPtr<onec::IInitDone> initDone_;
  com::ComPtr<onec::ILanguageExtender> extender_;
};

// How the host passes a key: a whole integer as a 4-byte (or 8-byte) integer, a decimal
// real as an 8-byte real, anything else as text. The variant is cleared first.
void KeyToVariant(const std::string& key, com::VARIANT* value);

}  // namespace onec_host
