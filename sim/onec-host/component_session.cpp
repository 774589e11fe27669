#include "sim/onec-host/component_session.h"

#include <cstdio>
#include <limits>

#include "platform/com/activation.h"
#include "platform/unicode_text.h"
#include "sim/onec-host/key_value.h"

namespace onec_host {
namespace {

using namespace com;
using platform::unicode::Utf16ToUtf8;
using platform::unicode::Utf8ToUtf16;

std::string Hex(HRESULT hr) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
  return buf;
}

bool Fail(std::string& error, const std::string& call, HRESULT hr) {
  error = call + " failed: " + Hex(hr);
  return false;
}

// A value as the host shows it: its text.
bool Shown(const VARIANT* value, const std::string& what, std::string& text, std::string& error) {
  Variant shown;
  HRESULT hr = VariantChangeType(shown.Get(), value, 0, VT_BSTR);
  if (Failed(hr)) return Fail(error, what, hr);
  text = Utf16ToUtf8(BstrView(shown->bstrVal));
  return true;
}

}  // namespace

void KeyToVariant(const std::string& key, VARIANT* value) {
  VariantClear(value);
  const KeyValue parsed = ParseKey(key);
  switch (parsed.kind) {
    case KeyValue::Kind::Integer:
      if (parsed.integer >= std::numeric_limits<LONG>::min() && parsed.integer <= std::numeric_limits<LONG>::max()) {
        value->vt = VT_I4;
        value->lVal = static_cast<LONG>(parsed.integer);
      } else {
        value->vt = VT_I8;
        value->llVal = parsed.integer;
      }
      return;
    case KeyValue::Kind::Real:
      value->vt = VT_R8;
      value->dblVal = parsed.real;
      return;
    case KeyValue::Kind::Text:
      value->vt = VT_BSTR;
      value->bstrVal = AllocBstr(Utf8ToUtf16(key));
      return;
  }
}

ComponentSession::~ComponentSession() {
  extender_.Reset();
  initDone_.Reset();
}

bool ComponentSession::Start(const std::string& progId, std::string& error) {
  const std::u16string name = Utf8ToUtf16(progId);
  HRESULT hr = CLSIDFromProgID(name.c_str(), &clsid_);
  if (Failed(hr)) {
    error = "ProgID " + progId + " is not registered (CLSIDFromProgID: " + Hex(hr) + ")";
    return false;
  }
  hr = CoCreateInstance(clsid_, nullptr, CLSCTX_INPROC_SERVER, onec::IInitDone::kIid, initDone_.PutVoid());
  if (Failed(hr)) {
    error = "CoCreateInstance failed: " + Hex(hr);
    const std::string why = LastLoadError();
    if (!why.empty() && (hr == CO_E_DLLNOTFOUND || hr == CO_E_ERRORINDLL)) error += " (" + why + ")";
    return false;
  }
  connection_.Note("Init");
  hr = initDone_->Init(connection_.Dispatch());
  if (Failed(hr)) return Fail(error, "Init", hr);

  // The host asks which component technology the object speaks.
  SAFEARRAY* info = SafeArrayCreateVector(VT_VARIANT, 0, 1);
  if (info == nullptr) return Fail(error, "SafeArrayCreateVector", E_OUTOFMEMORY);
  hr = initDone_->GetInfo(&info);
  LONG index = 0;
  Variant version;
  if (Succeeded(hr)) hr = SafeArrayGetElement(info, &index, version.Get());
  SafeArrayDestroy(info);
  if (Failed(hr)) return Fail(error, "GetInfo", hr);
  Variant versionText;
  if (Succeeded(VariantChangeType(versionText.Get(), version.Get(), 0, VT_BSTR)))
    connection_.Note("GetInfo " + Utf16ToUtf8(BstrView(versionText->bstrVal)));

  hr = initDone_->QueryInterface(onec::ILanguageExtender::kIid, extender_.PutVoid());
  if (Failed(hr)) return Fail(error, "QueryInterface(ILanguageExtender)", hr);
  Bstr extension;
  hr = extender_->RegisterExtensionAs(extension.Put());
  if (Failed(hr)) return Fail(error, "RegisterExtensionAs", hr);
  connection_.Note("RegisterExtensionAs " + Utf16ToUtf8(extension.View()));
  return true;
}

bool ComponentSession::Send(const std::string& key, const std::string& text, bool english, std::string& answer,
                            std::string& error) {
  if (!extender_) return Fail(error, "SentText", E_UNEXPECTED);
  const std::u16string methodName = english ? u"SentText" : u"ОтправитьТекст";
  Bstr name(methodName);
  LONG method = -1;
  HRESULT hr = extender_->FindMethod(name.Get(), &method);
  if (Failed(hr)) return Fail(error, "FindMethod", hr);
  if (method < 0) {
    error = "the component has no method " + Utf16ToUtf8(methodName);
    return false;
  }
  LONG count = 0;
  hr = extender_->GetNParams(method, &count);
  if (Failed(hr)) return Fail(error, "GetNParams", hr);

  SAFEARRAY* parameters = SafeArrayCreateVector(VT_VARIANT, 0, 2);
  if (parameters == nullptr) return Fail(error, "SafeArrayCreateVector", E_OUTOFMEMORY);
  Variant keyValue, textValue;
  KeyToVariant(key, keyValue.Get());
  textValue->vt = VT_BSTR;
  textValue->bstrVal = AllocBstr(Utf8ToUtf16(text));
  LONG index = 0;
  hr = SafeArrayPutElement(parameters, &index, keyValue.Get());
  index = 1;
  if (Succeeded(hr)) hr = SafeArrayPutElement(parameters, &index, textValue.Get());
  Variant result;
  if (Succeeded(hr)) hr = extender_->CallAsFunc(method, result.Get(), &parameters);
  SafeArrayDestroy(parameters);
  if (hr != S_OK) return Fail(error, "CallAsFunc", hr);
  return Shown(result.Get(), "the answer of CallAsFunc", answer, error);
}

bool ComponentSession::Version(bool english, std::string& version, std::string& error) {
  if (!extender_) return Fail(error, "GetVersion", E_UNEXPECTED);
  const std::u16string propertyName = english ? u"GetVersion" : u"ПолучитьВерсию";
  Bstr name(propertyName);
  LONG property = -1;
  HRESULT hr = extender_->FindProp(name.Get(), &property);
  if (hr != S_OK || property < 0) {
    error = "the component has no property " + Utf16ToUtf8(propertyName);
    return false;
  }
  BOOL readable = 0;
  hr = extender_->IsPropReadable(property, &readable);
  if (hr != S_OK || !readable) return Fail(error, "IsPropReadable", hr);
  Variant value;
  hr = extender_->GetPropVal(property, value.Get());
  if (hr != S_OK) return Fail(error, "GetPropVal", hr);
  return Shown(value.Get(), "the value of GetPropVal", version, error);
}

bool ComponentSession::Finish(bool skipDone, std::string& error) {
  if (!initDone_) return Fail(error, "Done", E_UNEXPECTED);
  if (!skipDone) {
    connection_.Note("Done");
    HRESULT hr = initDone_->Done();
    if (Failed(hr)) return Fail(error, "Done", hr);
  }
  extender_.Reset();
  connection_.Note("final release");
  const ULONG left = initDone_.Detach()->Release();
  if (left != 0) {
    error = "the final release left " + std::to_string(left) + " references";
    return false;
  }
  if (connection_.OutstandingReferences() != 0) {
    error = "the component kept " + std::to_string(connection_.OutstandingReferences()) +
            " references to the host's connection";
    return false;
  }
  HRESULT hr = ServerCanUnloadNow(clsid_);
  if (hr != S_OK) {
    error = "DllCanUnloadNow answered " + Hex(hr) + " after the final release";
    return false;
  }
  CoFreeUnusedLibraries();
  return true;
}

}  // namespace onec_host
