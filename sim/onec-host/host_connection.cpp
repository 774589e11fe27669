#include "sim/onec-host/host_connection.h"

#include "platform/unicode_text.h"

namespace onec_host {
namespace {

using namespace com;
using platform::unicode::Utf16ToUtf8;

std::string Text(std::u16string_view text) { return Utf16ToUtf8(text); }

std::string Text(LPCOLESTR text) {
  if (text == nullptr) return {};
  size_t n = 0;
  while (text[n] != 0) ++n;
  return Utf16ToUtf8({text, n});
}

}  // namespace

HostConnection::HostConnection(std::set<std::string> refused) : refused_(std::move(refused)) {}

HRESULT HostConnection::Query(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  struct Offer {
    const GUID& iid;
    const char* name;
    IUnknown* part;
  };
  const Offer offers[] = {
      {IUnknown::kIid, "IUnknown", &dispatch_},
      {IDispatch::kIid, "IDispatch", &dispatch_},
      {onec::IErrorLog::kIid, "IErrorLog", &errorLog_},
      {onec::IPropertyProfile::kIid, "IPropertyProfile", &profile_},
      {IPropertyBag::kIid, "IPropertyBag", &profile_},
      {onec::IAsyncEvent::kIid, "IAsyncEvent", &eventQueue_},
      {onec::IStatusLine::kIid, "IStatusLine", &statusLine_},
  };
  for (const Offer& offer : offers) {
    if (!(offer.iid == riid)) continue;
    if (!Offers(offer.name)) break;
    std::lock_guard lock(mutex_);
    trace_.push_back(std::string("QueryInterface ") + offer.name);
    ++outstanding_;
    *object = offer.part;
    return S_OK;
  }
  std::string name = GuidToString(riid);
  for (const Offer& offer : offers)
    if (offer.iid == riid) name = offer.name;
  Note("QueryInterface " + name + " refused");
  return E_NOINTERFACE;
}

void HostConnection::Note(const std::string& step) {
  std::lock_guard lock(mutex_);
  trace_.push_back(step);
}

long HostConnection::OutstandingReferences() const {
  std::lock_guard lock(mutex_);
  return outstanding_;
}

com::LONG HostConnection::EventBufferDepth() const {
  std::lock_guard lock(mutex_);
  return eventBufferDepth_;
}

ULONG HostConnection::Added(const char* part) {
  std::lock_guard lock(mutex_);
  trace_.push_back(std::string("AddRef ") + part);
  return static_cast<ULONG>(++outstanding_ + 1);
}

ULONG HostConnection::Released(const char* part) {
  std::lock_guard lock(mutex_);
  trace_.push_back(std::string("Release ") + part);
  // More releases than references is the component's fault; the record shows it.
  return static_cast<ULONG>(--outstanding_ + 1);
}

// --- IDispatch: nothing to invoke on the connection itself ---

HRESULT HostConnection::DispatchPart::QueryInterface(REFIID riid, void** object) { return host.Query(riid, object); }
ULONG HostConnection::DispatchPart::AddRef() { return host.Added("IDispatch"); }
ULONG HostConnection::DispatchPart::Release() { return host.Released("IDispatch"); }

HRESULT HostConnection::DispatchPart::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT HostConnection::DispatchPart::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT HostConnection::DispatchPart::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT HostConnection::DispatchPart::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return E_NOTIMPL;
}

// --- IErrorLog ---

HRESULT HostConnection::ErrorLogPart::QueryInterface(REFIID riid, void** object) { return host.Query(riid, object); }
ULONG HostConnection::ErrorLogPart::AddRef() { return host.Added("IErrorLog"); }
ULONG HostConnection::ErrorLogPart::Release() { return host.Released("IErrorLog"); }

HRESULT HostConnection::ErrorLogPart::AddError(LPCOLESTR property, EXCEPINFO* info) {
  std::string line = "AddError " + Text(property);
  if (info != nullptr && info->bstrDescription != nullptr) line += ": " + Text(BstrView(info->bstrDescription));
  host.Note(line);
  return S_OK;
}

// --- IPropertyProfile ---

HRESULT HostConnection::ProfilePart::QueryInterface(REFIID riid, void** object) { return host.Query(riid, object); }
ULONG HostConnection::ProfilePart::AddRef() { return host.Added("IPropertyProfile"); }
ULONG HostConnection::ProfilePart::Release() { return host.Released("IPropertyProfile"); }

HRESULT HostConnection::ProfilePart::Read(LPCOLESTR name, VARIANT* value, IErrorLog*) {
  host.Note("Read " + Text(name));
  if (value == nullptr) return E_POINTER;
  return E_INVALIDARG;  // the stand-in keeps no settings
}

HRESULT HostConnection::ProfilePart::Write(LPCOLESTR name, VARIANT*) {
  host.Note("Write " + Text(name));
  return S_OK;
}

HRESULT HostConnection::ProfilePart::RegisterProfileAs(BSTR name) {
  host.Note("RegisterProfileAs " + Text(BstrView(name)));
  return S_OK;
}

// --- IAsyncEvent ---

HRESULT HostConnection::EventQueuePart::QueryInterface(REFIID riid, void** object) { return host.Query(riid, object); }
ULONG HostConnection::EventQueuePart::AddRef() { return host.Added("IAsyncEvent"); }
ULONG HostConnection::EventQueuePart::Release() { return host.Released("IAsyncEvent"); }

HRESULT HostConnection::EventQueuePart::SetEventBufferDepth(LONG depth) {
  host.Note("SetEventBufferDepth " + std::to_string(depth));
  std::lock_guard lock(host.mutex_);
  host.eventBufferDepth_ = depth;
  return S_OK;
}

HRESULT HostConnection::EventQueuePart::GetEventBufferDepth(LONG* depth) {
  host.Note("GetEventBufferDepth");
  if (depth == nullptr) return E_POINTER;
  *depth = host.EventBufferDepth();
  return S_OK;
}

HRESULT HostConnection::EventQueuePart::ExternalEvent(BSTR source, BSTR message, BSTR data) {
  host.Note("ExternalEvent " + Text(BstrView(source)) + " " + Text(BstrView(message)) + " " +
                        Text(BstrView(data)));
  return S_OK;
}

HRESULT HostConnection::EventQueuePart::CleanBuffer() {
  host.Note("CleanBuffer");
  return S_OK;
}

// --- IStatusLine ---

HRESULT HostConnection::StatusLinePart::QueryInterface(REFIID riid, void** object) { return host.Query(riid, object); }
ULONG HostConnection::StatusLinePart::AddRef() { return host.Added("IStatusLine"); }
ULONG HostConnection::StatusLinePart::Release() { return host.Released("IStatusLine"); }

HRESULT HostConnection::StatusLinePart::SetStatusLine(BSTR text) {
  host.Note("SetStatusLine " + Text(BstrView(text)));
  return S_OK;
}

HRESULT HostConnection::StatusLinePart::ResetStatusLine() {
  host.Note("ResetStatusLine");
  return S_OK;
}

}  // namespace onec_host
