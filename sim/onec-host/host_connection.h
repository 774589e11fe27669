#pragma once
// The host's connection object, as the host platform hands it to a component's Init:
// an IDispatch that also offers the error log, the property profile, the event queue and
// the status line. It records what the component calls on it, and counts the references
// the component holds, so a host can tell a component that forgot to release one. A
// component may call it from several threads at once, as the platform's connection allows.
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "driver/onec.h"

namespace onec_host {

class HostConnection {
 public:
  // Interfaces named in `refused` ("IErrorLog", "IPropertyProfile", "IStatusLine",
  // "IAsyncEvent") are not offered.
  explicit HostConnection(std::set<std::string> refused = {});
  HostConnection(const HostConnection&) = delete;
  HostConnection& operator=(const HostConnection&) = delete;

  // What Init gets: the connection as IDispatch (the host keeps its own reference).
  com::IDispatch* Dispatch() { return &dispatch_; }

  // The record: "QueryInterface IErrorLog", "QueryInterface IStatusLine refused",
  // "RegisterProfileAs AddIn Profile Name", "SetEventBufferDepth 20", "Release IErrorLog", ...
  // plus the host's own steps added with Note. Read once the component's calls are over.
  const std::vector<std::string>& Trace() const { return trace_; }
  void Note(const std::string& step);

  // References handed to the component and not yet released.
  long OutstandingReferences() const;
  // The event buffer depth last set.
  com::LONG EventBufferDepth() const;

 private:
  // Each interface is a part of its own, so the record says through which one a call came.
  struct DispatchPart final : com::IDispatch {
    explicit DispatchPart(HostConnection& host) : host(host) {}
    com::HRESULT COM_CALL QueryInterface(com::REFIID riid, void** object) override;
    com::ULONG COM_CALL AddRef() override;
    com::ULONG COM_CALL Release() override;
    com::HRESULT COM_CALL GetTypeInfoCount(com::UINT* count) override;
    com::HRESULT COM_CALL GetTypeInfo(com::UINT, com::LCID, com::ITypeInfo** info) override;
    com::HRESULT COM_CALL GetIDsOfNames(com::REFIID, com::LPOLESTR*, com::UINT, com::LCID, com::DISPID*) override;
    com::HRESULT COM_CALL Invoke(com::DISPID, com::REFIID, com::LCID, com::WORD, com::DISPPARAMS*, com::VARIANT*,
                                 com::EXCEPINFO*, com::UINT*) override;
    HostConnection& host;
  };
  struct ErrorLogPart final : onec::IErrorLog {
    explicit ErrorLogPart(HostConnection& host) : host(host) {}
    com::HRESULT COM_CALL QueryInterface(com::REFIID riid, void** object) override;
    com::ULONG COM_CALL AddRef() override;
    com::ULONG COM_CALL Release() override;
    com::HRESULT COM_CALL AddError(com::LPCOLESTR property, com::EXCEPINFO* info) override;
    HostConnection& host;
  };
  struct ProfilePart final : onec::IPropertyProfile {
    explicit ProfilePart(HostConnection& host) : host(host) {}
    com::HRESULT COM_CALL QueryInterface(com::REFIID riid, void** object) override;
    com::ULONG COM_CALL AddRef() override;
    com::ULONG COM_CALL Release() override;
    com::HRESULT COM_CALL Read(com::LPCOLESTR name, com::VARIANT* value, com::IErrorLog* log) override;
    com::HRESULT COM_CALL Write(com::LPCOLESTR name, com::VARIANT* value) override;
    com::HRESULT COM_CALL RegisterProfileAs(com::BSTR name) override;
    HostConnection& host;
  };
  struct EventQueuePart final : onec::IAsyncEvent {
    explicit EventQueuePart(HostConnection& host) : host(host) {}
    com::HRESULT COM_CALL QueryInterface(com::REFIID riid, void** object) override;
    com::ULONG COM_CALL AddRef() override;
    com::ULONG COM_CALL Release() override;
    com::HRESULT COM_CALL SetEventBufferDepth(com::LONG depth) override;
    com::HRESULT COM_CALL GetEventBufferDepth(com::LONG* depth) override;
    com::HRESULT COM_CALL ExternalEvent(com::BSTR source, com::BSTR message, com::BSTR data) override;
    com::HRESULT COM_CALL CleanBuffer() override;
    HostConnection& host;
  };
  struct StatusLinePart final : onec::IStatusLine {
    explicit StatusLinePart(HostConnection& host) : host(host) {}
    com::HRESULT COM_CALL QueryInterface(com::REFIID riid, void** object) override;
    com::ULONG COM_CALL AddRef() override;
    com::ULONG COM_CALL Release() override;
    com::HRESULT COM_CALL SetStatusLine(com::BSTR text) override;
    com::HRESULT COM_CALL ResetStatusLine() override;
    HostConnection& host;
  };

  com::HRESULT Query(com::REFIID riid, void** object);
  com::ULONG Added(const char* part);
  com::ULONG Released(const char* part);
  bool Offers(const char* name) const { return refused_.count(name) == 0; }

  std::set<std::string> refused_;
  mutable std::mutex mutex_;  // guards the record and the counts
  std::vector<std::string> trace_;
  long outstanding_ = 0;
  com::LONG eventBufferDepth_ = 0;
  DispatchPart dispatch_{*this};
  ErrorLogPart errorLog_{*this};
  ProfilePart profile_{*this};
  EventQueuePart eventQueue_{*this};
  StatusLinePart statusLine_{*this};
};

}  // namespace onec_host
