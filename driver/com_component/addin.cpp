#include "driver/com_component/addin.h"

#include <limits>
#include <new>
#include <string>
#include <utility>

#include "driver/component/addin_identity.h"
#include "driver/component/addin_members.h"
#include "driver/component/no_throw.h"

namespace driver::com_component {
namespace {

using namespace com;

std::atomic<long> liveObjects{0};
std::atomic<long> serverLocks{0};

// A host that unlocks more often than it locked must not make the module look busy forever.
void DecrementToZero(std::atomic<long>& count) {
  long value = count.load();
  while (value > 0 && !count.compare_exchange_weak(value, value - 1)) {
  }
}

using component::MemberKind;

// Names compare as whole texts with regard to case. The comparison is made on the UTF-16
// texts themselves: equal to comparing their ANSI forms wherever the code page holds the
// name, and no unrelated name can turn equal by losing characters to "?".
const component::AddInMembers kMembers(component::Face::Com);

const component::AddInMember* Property(LONG number) { return kMembers.Member(MemberKind::Property, number); }
const component::AddInMember* Method(LONG number) { return kMembers.Member(MemberKind::Method, number); }

HRESULT StoreText(std::u16string_view text, BSTR* out) {
  BSTR copy = AllocBstr(text);
  if (copy == nullptr) return E_OUTOFMEMORY;
  *out = copy;
  return S_OK;
}

// Element `offset` of a one-dimensional array of variants, counted from its lower bound,
// as UTF-16 text; `elements` is the array's data, accessed by the caller. A string is read
// where the host keeps it, so that a text of any length is not copied; any other value is
// changed to text by the automation library's standard conversion, into `converted`.
HRESULT ParameterText(SAFEARRAY* parameters, const VARIANT* elements, LONG offset, Variant& converted,
                      std::u16string_view& text) {
  LONG lower = 0;
  HRESULT hr = SafeArrayGetLBound(parameters, 1, &lower);
  if (Failed(hr)) return hr;
  // A lower bound at the top of the range leaves no index for the later elements.
  if (lower > std::numeric_limits<LONG>::max() - offset) return DISP_E_BADINDEX;
  const VARIANT& element = elements[offset];
  if (element.vt == VT_BSTR) {
    text = BstrView(element.bstrVal);
    return S_OK;
  }
  if (element.vt == (VT_BYREF | VT_BSTR) && element.byref != nullptr) {
    text = BstrView(*static_cast<const BSTR*>(element.byref));
    return S_OK;
  }
  hr = VariantChangeType(converted.Get(), &element, 0, VT_BSTR);
  if (Failed(hr)) return hr;
  text = BstrView(converted->bstrVal);
  return S_OK;
}

// The data of an array, accessed for as long as this lives.
class ArrayData {
 public:
  explicit ArrayData(SAFEARRAY* array) : array_(array) { result_ = SafeArrayAccessData(array, &data_); }
  ~ArrayData() {
    if (Succeeded(result_)) SafeArrayUnaccessData(array_);
  }
  ArrayData(const ArrayData&) = delete;
  ArrayData& operator=(const ArrayData&) = delete;
  HRESULT Result() const { return result_; }
  const VARIANT* Variants() const { return static_cast<const VARIANT*>(data_); }

 private:
  SAFEARRAY* array_;
  void* data_ = nullptr;
  HRESULT result_;
};

}  // namespace

void CAddInModule::ObjectCreated() { ++liveObjects; }
void CAddInModule::ObjectDestroyed() { --liveObjects; }
void CAddInModule::Lock() { ++serverLocks; }
void CAddInModule::Unlock() { DecrementToZero(serverLocks); }
bool CAddInModule::CanUnload() { return liveObjects == 0 && serverLocks == 0; }

// --- lifetime and identity ---

CAddIn::CAddIn(IUnknown* outer) : controlling_(outer != nullptr ? outer : &inner_) { CAddInModule::ObjectCreated(); }

CAddIn::~CAddIn() {
  // Also covers an object released without Done: no port and no host reference stays.
  // The last reference is gone, so no other call can be under way.
  object_.Table().CloseAll();
  host_.Release();
  CAddInModule::ObjectDestroyed();
}

HRESULT CAddIn::Create(IUnknown* outer, REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // An aggregating object must hold our own IUnknown, nothing else.
  if (outer != nullptr && !(riid == IUnknown::kIid)) return CLASS_E_NOAGGREGATION;
  auto* addIn = new (std::nothrow) CAddIn(outer);
  if (addIn == nullptr) return E_OUTOFMEMORY;
  addIn->inner_.AddRef();
  HRESULT hr = addIn->inner_.QueryInterface(riid, object);
  addIn->inner_.Release();  // frees the object when the interface was refused
  return hr;
}

HRESULT CAddIn::Inner::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (riid == IUnknown::kIid) {
    *object = static_cast<IUnknown*>(this);
  } else if (riid == onec::IInitDone::kIid) {
    *object = static_cast<onec::IInitDone*>(&self);
  } else if (riid == onec::ILanguageExtender::kIid) {
    *object = static_cast<onec::ILanguageExtender*>(&self);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  static_cast<IUnknown*>(*object)->AddRef();
  return S_OK;
}

ULONG CAddIn::Inner::AddRef() { return ++self.references_; }

ULONG CAddIn::Inner::Release() {
  const ULONG left = --self.references_;
  if (left == 0) delete &self;
  return left;
}

HRESULT CAddIn::QueryInterface(REFIID riid, void** object) { return controlling_->QueryInterface(riid, object); }
ULONG CAddIn::AddRef() { return controlling_->AddRef(); }
ULONG CAddIn::Release() { return controlling_->Release(); }

// --- IInitDone ---

void CAddIn::HostInterfaces::Release() {
  statusLine.Reset();
  profile.Reset();
  errorLog.Reset();
  eventQueue.Reset();
}

HRESULT CAddIn::Init(IDispatch* connection) {
  // Init always succeeds: whatever fails here leaves fewer host interfaces or an empty table.
  // The host is asked without the lock, since it may call the object back meanwhile.
  HostInterfaces given;
  component::AnswerOr(0, [&] {
    if (connection == nullptr) return 0;
    given.errorLog = ComPtr<onec::IErrorLog>::Adopt(Query<onec::IErrorLog>(connection));
    given.profile = ComPtr<onec::IPropertyProfile>::Adopt(Query<onec::IPropertyProfile>(connection));
    if (given.profile) {
      Bstr name(component::kProfileName);
      given.profile->RegisterProfileAs(name.Get());
    }
    given.statusLine = ComPtr<onec::IStatusLine>::Adopt(Query<onec::IStatusLine>(connection));
    given.eventQueue = ComPtr<onec::IAsyncEvent>::Adopt(Query<onec::IAsyncEvent>(connection));
    if (given.eventQueue) given.eventQueue->SetEventBufferDepth(component::kEventBufferDepth);
    return 0;
  });
  // A second Init must not keep the first one's references: they are let go of below,
  // once the lock is left.
  HostInterfaces replaced;
  component::AnswerOr(0, [&] {
    const auto lock = object_.Lock();
    replaced = std::exchange(host_, std::move(given));
    try {
      object_.Table().Load();
    } catch (...) {
      // A table read halfway is no configuration: leave it empty, as for a missing file.
      object_.Table().CloseAll();
    }
    return 0;
  });
  replaced.Release();
  return S_OK;
}

HRESULT CAddIn::Done() {
  HostInterfaces released;
  component::AnswerOr(0, [&] {
    const auto lock = object_.Lock();
    object_.Table().CloseAll();
    released = std::exchange(host_, HostInterfaces());
    return 0;
  });
  released.Release();
  return S_OK;
}

HRESULT CAddIn::GetInfo(SAFEARRAY** info) {
  if (info == nullptr || *info == nullptr) return E_POINTER;
  return component::HresultOf([&] {
    LONG index = 0;
    HRESULT hr = SafeArrayGetLBound(*info, 1, &index);
    if (Failed(hr)) return hr;
    Variant version;
    version->vt = VT_I4;
    version->lVal = component::kComponentTechnologyVersion;
    return SafeArrayPutElement(*info, &index, version.Get());
  });
}

// --- ILanguageExtender: the property ---

HRESULT CAddIn::RegisterExtensionAs(BSTR* name) {
  if (name == nullptr) return E_POINTER;
  return component::HresultOf([&] { return StoreText(component::kExtensionName, name); });
}

HRESULT CAddIn::GetNProps(LONG* count) {
  if (count == nullptr) return E_POINTER;
  *count = kMembers.Count(MemberKind::Property);
  return S_OK;
}

HRESULT CAddIn::FindProp(BSTR name, LONG* number) {
  if (number == nullptr) return E_POINTER;
  *number = -1;
  return component::HresultOf([&] {
    const int32_t found = kMembers.Find(MemberKind::Property, BstrView(name));
    if (found < 0) return S_FALSE;
    *number = found;
    return S_OK;
  });
}

HRESULT CAddIn::GetPropName(LONG number, LONG alias, BSTR* name) {
  if (name == nullptr) return E_POINTER;
  if (Property(number) == nullptr) return S_FALSE;
  return component::HresultOf([&] {
    const std::u16string_view text = kMembers.Name(MemberKind::Property, number, alias);
    if (text.empty()) return S_FALSE;
    return StoreText(text, name);
  });
}

HRESULT CAddIn::GetPropVal(LONG number, VARIANT* value) {
  if (value == nullptr) return E_POINTER;
  VariantInit(value);
  if (number != component::kVersionProperty) return S_FALSE;
  return component::HresultOf([&] {
    BSTR text = AllocBstr(component::ComponentObject::VersionText());
    if (text == nullptr) return E_OUTOFMEMORY;
    value->vt = VT_BSTR;
    value->bstrVal = text;
    return S_OK;
  });
}

HRESULT CAddIn::SetPropVal(LONG, VARIANT*) { return S_FALSE; }

HRESULT CAddIn::IsPropReadable(LONG number, BOOL* flag) {
  if (flag == nullptr) return E_POINTER;
  const component::AddInMember* property = Property(number);
  if (property == nullptr || !property->readable) return S_FALSE;
  *flag = 1;
  return S_OK;
}

HRESULT CAddIn::IsPropWritable(LONG, BOOL* flag) {
  if (flag == nullptr) return E_POINTER;
  return S_FALSE;
}

// --- ILanguageExtender: the method ---

HRESULT CAddIn::GetNMethods(LONG* count) {
  if (count == nullptr) return E_POINTER;
  *count = kMembers.Count(MemberKind::Method);
  return S_OK;
}

HRESULT CAddIn::FindMethod(BSTR name, LONG* number) {
  if (number == nullptr) return E_POINTER;
  *number = -1;
  return component::HresultOf([&] {
    *number = kMembers.Find(MemberKind::Method, BstrView(name));
    // A miss is still success: the caller learns of it from the number.
    return S_OK;
  });
}

HRESULT CAddIn::GetMethodName(LONG number, LONG alias, BSTR* name) {
  if (name == nullptr) return E_POINTER;
  return component::HresultOf([&] {
    const std::u16string_view text = kMembers.Name(MemberKind::Method, number, alias);
    // The name is stored even when empty.
    HRESULT hr = StoreText(text, name);
    if (Failed(hr)) return hr;
    return text.empty() ? S_FALSE : S_OK;
  });
}

HRESULT CAddIn::GetNParams(LONG number, LONG* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  const component::AddInMember* method = Method(number);
  if (method == nullptr) return S_FALSE;
  *count = method->parameters;
  return S_OK;
}

HRESULT CAddIn::GetParamDefValue(LONG number, LONG, VARIANT* value) {
  if (value == nullptr) return E_POINTER;
  VariantInit(value);
  // No parameter has a default.
  return Method(number) == nullptr ? S_FALSE : S_OK;
}

HRESULT CAddIn::HasRetVal(LONG number, BOOL* flag) {
  if (flag == nullptr) return E_POINTER;
  if (Method(number) == nullptr) return S_FALSE;
  *flag = 1;
  return S_OK;
}

// SentText answers a result code, so it is only a function.
HRESULT CAddIn::CallAsProc(LONG, SAFEARRAY**) { return S_FALSE; }

HRESULT CAddIn::CallAsFunc(LONG number, VARIANT* result, SAFEARRAY** parameters) {
  if (result == nullptr) return E_POINTER;
  VariantInit(result);
  if (number != component::kSentTextMethod) return S_FALSE;
  // Whatever cannot give a key and a text is a failure, and nothing is sent.
  if (parameters == nullptr || *parameters == nullptr) return E_INVALIDARG;
  return component::HresultOf([&] {
    SAFEARRAY* array = *parameters;
    VARTYPE type = VT_EMPTY;
    if (SafeArrayGetDim(array) != 1 || Failed(SafeArrayGetVartype(array, &type)) || type != VT_VARIANT)
      return E_INVALIDARG;
    if (array->rgsabound[0].cElements < static_cast<ULONG>(Method(number)->parameters)) return DISP_E_BADPARAMCOUNT;
    // The host's texts are read where they lie, for as long as the call lasts.
    const ArrayData data(array);
    if (Failed(data.Result())) return data.Result();
    Variant keyValue, textValue;
    std::u16string_view key, text;
    HRESULT hr = ParameterText(array, data.Variants(), 0, keyValue, key);
    if (Succeeded(hr)) hr = ParameterText(array, data.Variants(), 1, textValue, text);
    if (Failed(hr)) return hr;
    result->vt = VT_I4;
    result->lVal = object_.SentText(key, text);
    return S_OK;
  });
}

// --- the class factory ---

CAddInFactory& CAddInFactory::Instance() {
  static CAddInFactory factory;
  return factory;
}

HRESULT CAddInFactory::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (!(riid == IUnknown::kIid) && !(riid == IClassFactory::kIid)) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  *object = static_cast<IClassFactory*>(this);
  AddRef();
  return S_OK;
}

ULONG CAddInFactory::AddRef() {
  CAddInModule::Lock();
  return 2;
}

ULONG CAddInFactory::Release() {
  CAddInModule::Unlock();
  return 1;
}

HRESULT CAddInFactory::CreateInstance(IUnknown* outer, REFIID riid, void** object) {
  if (object != nullptr) *object = nullptr;
  return component::HresultOf([&] { return CAddIn::Create(outer, riid, object); });
}

HRESULT CAddInFactory::LockServer(BOOL lock) {
  if (lock)
    CAddInModule::Lock();
  else
    CAddInModule::Unlock();
  return S_OK;
}

}  // namespace driver::com_component
