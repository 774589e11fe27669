// What the component makes of a host's arguments: VariantChangeType to text, and
// CallAsFunc / the name lookups over arrays of variants of any type. The input builds
// well-formed variants (a text is a real BSTR, a reference points at real storage, an
// interface is a real object), as a host that follows the COM rules passes them; the
// values and type tags are the fuzzer's.
// The object has no displays, so a call that gets as far as sending answers 8.
#include <fuzzer/FuzzedDataProvider.h>

#include <memory>
#include <string>
#include <vector>

#include "driver/com_component/addin.h"
#include "fuzz/fuzz_check.h"
#include "platform/com/dispatch.h"
#include "platform/com/safearray.h"
#include "platform/com/variant.h"

using namespace com;

namespace {

// An interface pointer inside a variant: counts its references, so that a copy that is
// never released shows. Only IUnknown's methods are ever called on it.
struct CountedObject final : IDispatch {
  ULONG references = 1;
  HRESULT COM_CALL QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!(riid == IUnknown::kIid) && !(riid == IDispatch::kIid)) return E_NOINTERFACE;
    *object = this;
    AddRef();
    return S_OK;
  }
  ULONG COM_CALL AddRef() override { return ++references; }
  ULONG COM_CALL Release() override { return --references; }
  HRESULT COM_CALL GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT COM_CALL GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT COM_CALL GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT COM_CALL Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
};

// Storage that by-reference variants point at; lives as long as one input.
struct Storage {
  std::vector<std::unique_ptr<LONGLONG[]>> cells;
  std::vector<std::unique_ptr<BSTR>> texts;
  std::vector<std::unique_ptr<VARIANT>> variants;
  CountedObject object;
  // The variants that references point at may hold the object too.
  void ClearReferenced() {
    for (auto& v : variants) VariantClear(v.get());
  }
  ~Storage() {
    for (auto& t : texts) SysFreeString(*t);
    ClearReferenced();
  }
};

constexpr VARTYPE kScalarTypes[] = {VT_EMPTY, VT_NULL, VT_I2,    VT_I4, VT_R4,  VT_R8,  VT_CY,  VT_DATE,
                                    VT_ERROR, VT_BOOL, VT_DECIMAL, VT_I1, VT_UI1, VT_UI2, VT_UI4, VT_I8,
                                    VT_UI8,   VT_INT,  VT_UINT};

bool OwnsSomething(VARTYPE type) {
  return (type & (VT_BYREF | VT_ARRAY)) != 0 || type == VT_BSTR || type == VT_DISPATCH || type == VT_UNKNOWN;
}

VARTYPE PlainType(FuzzedDataProvider& in) {
  if (in.ConsumeBool()) return in.PickValueInArray(kScalarTypes);
  // Any tag at all, as long as the value is plain bytes.
  const VARTYPE type = in.ConsumeIntegral<VARTYPE>();
  return OwnsSomething(type) ? VT_I4 : type;
}

std::u16string Units(FuzzedDataProvider& in) {
  std::u16string text;
  const size_t count = in.ConsumeIntegralInRange<size_t>(0, 40);
  for (size_t i = 0; i < count && in.remaining_bytes() > 0; ++i) {
    // Mostly ASCII and Cyrillic, now and then any unit (lone surrogates too).
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
      case 0: text += static_cast<char16_t>(in.ConsumeIntegralInRange<int>(0x20, 0x7E)); break;
      case 1: text += static_cast<char16_t>(in.ConsumeIntegralInRange<int>(0x400, 0x44F)); break;
      default: text += static_cast<char16_t>(in.ConsumeIntegral<uint16_t>()); break;
    }
  }
  return text;
}

BSTR MakeText(FuzzedDataProvider& in) { return in.ConsumeIntegralInRange<int>(0, 7) == 0 ? nullptr : AllocBstr(Units(in)); }

SAFEARRAY* MakeArray(FuzzedDataProvider& in, Storage& storage, int depth);

void MakeVariant(FuzzedDataProvider& in, Storage& storage, int depth, VARIANT& v) {
  VariantInit(&v);
  switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0:
    case 1:
      v.vt = PlainType(in);
      v.llVal = in.ConsumeIntegral<LONGLONG>();
      break;
    case 2:
      v.vt = VT_BSTR;
      v.bstrVal = MakeText(in);
      break;
    case 3:
      v.vt = in.ConsumeBool() ? VT_UNKNOWN : VT_DISPATCH;
      if (in.ConsumeBool()) {
        storage.object.AddRef();
        if (v.vt == VT_UNKNOWN) v.punkVal = &storage.object;
        else v.pdispVal = &storage.object;
      }
      break;
    case 4: {
      v.vt = static_cast<VARTYPE>(VT_BYREF | PlainType(in));
      if (in.ConsumeIntegralInRange<int>(0, 7) == 0) break;  // a null reference
      auto cell = std::make_unique<LONGLONG[]>(2);
      cell[0] = in.ConsumeIntegral<LONGLONG>();
      cell[1] = in.ConsumeIntegral<LONGLONG>();
      v.byref = cell.get();
      storage.cells.push_back(std::move(cell));
      break;
    }
    case 5: {
      v.vt = VT_BYREF | VT_BSTR;
      storage.texts.push_back(std::make_unique<BSTR>(MakeText(in)));
      v.byref = storage.texts.back().get();
      break;
    }
    case 6:
      if (depth < 2) {
        v.vt = VT_ARRAY | VT_VARIANT;
        v.parray = MakeArray(in, storage, depth + 1);
      }
      break;
    default: {
      v.vt = VT_BYREF | VT_VARIANT;
      storage.variants.push_back(std::make_unique<VARIANT>());
      MakeVariant(in, storage, depth + 1, *storage.variants.back());
      v.byref = storage.variants.back().get();
      break;
    }
  }
}

SAFEARRAY* MakeArray(FuzzedDataProvider& in, Storage& storage, int depth) {
  const LONG lowerBound = in.ConsumeBool() ? 0 : in.ConsumeIntegral<LONG>();
  const ULONG count = in.ConsumeIntegralInRange<ULONG>(0, 4);
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, lowerBound, count);
  FUZZ_CHECK(array != nullptr);
  auto* elements = static_cast<VARIANT*>(array->pvData);
  for (ULONG i = 0; i < count; ++i) MakeVariant(in, storage, depth, elements[i]);
  return array;
}

// The text of a value when the type is an integer; empty when it is not one.
std::u16string IntegerText(VARTYPE type, const void* value) {
  auto text = [](auto n) {
    std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
  };
  switch (type) {
    case VT_I1: return text(*static_cast<const int8_t*>(value));
    case VT_UI1: return text(*static_cast<const uint8_t*>(value));
    case VT_I2: return text(*static_cast<const int16_t*>(value));
    case VT_UI2: return text(*static_cast<const uint16_t*>(value));
    case VT_I4:
    case VT_INT: return text(*static_cast<const int32_t*>(value));
    case VT_UI4:
    case VT_UINT: return text(*static_cast<const uint32_t*>(value));
    case VT_I8: return text(*static_cast<const int64_t*>(value));
    case VT_UI8: return text(*static_cast<const uint64_t*>(value));
    default: return {};
  }
}

void ChangeToText(const VARIANT& source) {
  Variant out;
  const HRESULT hr = VariantChangeType(out.Get(), &source, 0, VT_BSTR);
  if (Succeeded(hr)) {
    FUZZ_CHECK(out->vt == VT_BSTR);
    VARTYPE type = source.vt;
    const void* value = &source.llVal;
    if (type & VT_BYREF) {
      type = static_cast<VARTYPE>(type & ~VT_BYREF);
      value = source.byref;
    }
    const std::u16string expected = IntegerText(type, value);
    if (!expected.empty()) FUZZ_CHECK(BstrView(out->bstrVal) == expected);
  } else {
    FUZZ_CHECK(out->vt == VT_EMPTY);
  }
  // In place, on a copy: the source is read before it is replaced.
  Variant copy;
  if (Succeeded(VariantCopy(copy.Get(), &source))) {
    const HRESULT again = VariantChangeType(copy.Get(), copy.Get(), 0, VT_BSTR);
    FUZZ_CHECK(again == hr);
    if (Succeeded(again)) FUZZ_CHECK(BstrView(copy->bstrVal) == BstrView(out->bstrVal));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  Storage storage;
  {
    ComPtr<onec::ILanguageExtender> extender;
    FUZZ_CHECK(driver::com_component::CAddIn::Create(nullptr, onec::ILanguageExtender::kIid, extender.PutVoid()) == S_OK);

    SAFEARRAY* parameters = MakeArray(in, storage, 0);
    const LONG number = in.ConsumeIntegralInRange<int>(0, 3) == 0 ? in.ConsumeIntegral<LONG>() : 0;
    Bstr name(Units(in));

    auto* elements = static_cast<VARIANT*>(parameters->pvData);
    for (ULONG i = 0; i < parameters->rgsabound[0].cElements; ++i) ChangeToText(elements[i]);

    Variant result;
    SAFEARRAY* passed = in.ConsumeIntegralInRange<int>(0, 15) == 0 ? nullptr : parameters;
    const HRESULT hr = extender->CallAsFunc(number, result.Get(), &passed);
    if (hr == S_OK) {
      // Nothing is configured, so a call that reached the table finds no display.
      FUZZ_CHECK(number == 0 && result->vt == VT_I4 && result->lVal == 8);
    } else {
      FUZZ_CHECK(result->vt == VT_EMPTY);
    }
    FUZZ_CHECK(extender->CallAsProc(number, &passed) == S_FALSE);

    LONG found = 0;
    (void)extender->FindMethod(name.Get(), &found);
    FUZZ_CHECK(found == -1 || found == 0);
    (void)extender->FindProp(name.Get(), &found);
    FUZZ_CHECK(found == -1 || found == 0);

    FUZZ_CHECK(SafeArrayDestroy(parameters) == S_OK);
  }
  // Every reference handed out while copying was given back.
  storage.ClearReferenced();
  FUZZ_CHECK(storage.object.references == 1);
  return 0;
}
