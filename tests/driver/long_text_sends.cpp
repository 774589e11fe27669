#include "tests/driver/long_text_sends.h"

#include <chrono>
#include <cstring>

#include "driver/addin_identity.h"
#include "driver/onec.h"
#include "platform/com/activation.h"
#include "platform/library.h"
#include "sim/onec-host/native_session.h"
#include "tests/support/heap_counter.h"

namespace driver_testing {
namespace {

using testing_support::HeapCounter;

template <typename Call>
HeapOfSend Watched(Call call) {
  HeapCounter::ResetPeak();
  const std::size_t before = HeapCounter::InUse();
  HeapOfSend measured;
  const auto start = std::chrono::steady_clock::now();
  measured.answer = call();
  measured.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  measured.growth = HeapCounter::Peak() - before;
  return measured;
}

}  // namespace

HeapOfSend SendThroughNative(const std::string& module, const std::u16string& text) {
  namespace native = onec_host::native_abi;
  onec_host::NativeSession session;
  std::string error;
  if (!session.Start(module, error)) return {};
  native::Variant parameters[2], result;
  std::memset(parameters, 0, sizeof parameters);
  std::memset(&result, 0, sizeof result);
  const int32_t key = 5;
  std::memcpy(parameters[0].value, &key, sizeof key);
  parameters[0].type = native::kI4;
  const char16_t* pointer = text.data();
  const auto length = static_cast<uint32_t>(text.size());
  std::memcpy(parameters[1].value, &pointer, sizeof pointer);
  std::memcpy(parameters[1].value + sizeof pointer, &length, sizeof length);
  parameters[1].type = native::kPwstr;
  void* object = session.Object();
  return Watched([&] {
    const bool ok = native::Call<bool>(object, native::kLanguageExtender, native::kCallAsFunc, 0L, &result,
                                       parameters, 2L);
    int32_t answer = -1;
    if (ok && result.type == native::kI4) std::memcpy(&answer, result.value, sizeof answer);
    return answer;
  });
}

HeapOfSend SendThroughCom(const std::string& module, const std::u16string& text) {
  using namespace com;
  platform::SharedLibrary library;
  std::string error;
  if (!library.Open(module, error)) return {};
  auto getClassObject = reinterpret_cast<DllGetClassObjectFunction>(library.Symbol("DllGetClassObject"));
  ComPtr<IClassFactory> factory;
  ComPtr<onec::IInitDone> initDone;
  ComPtr<onec::ILanguageExtender> extender;
  if (getClassObject == nullptr || Failed(getClassObject(driver::CLSID_AddIn, IClassFactory::kIid, factory.PutVoid())) ||
      Failed(factory->CreateInstance(nullptr, onec::IInitDone::kIid, initDone.PutVoid())) ||
      Failed(initDone->QueryInterface(onec::ILanguageExtender::kIid, extender.PutVoid())) ||
      initDone->Init(nullptr) != S_OK)
    return {};
  // The host's parameters: the key and its own copy of the text.
  SAFEARRAY* parameters = SafeArrayCreateVector(VT_VARIANT, 0, 2);
  auto* elements = static_cast<VARIANT*>(parameters->pvData);
  elements[0].vt = VT_I4;
  elements[0].lVal = 5;
  elements[1].vt = VT_BSTR;
  elements[1].bstrVal = AllocBstr(text);
  const HeapOfSend measured = Watched([&] {
    Variant result;
    const HRESULT hr = extender->CallAsFunc(0, result.Get(), &parameters);
    return hr == S_OK && result->vt == VT_I4 ? result->lVal : -1;
  });
  SafeArrayDestroy(parameters);
  initDone->Done();
  return measured;
}

HeapOfSend SendThroughGw1(const std::string& module, const std::string& text) {
  platform::SharedLibrary library;
  std::string error;
  if (!library.Open(module, error)) return {};
  auto vr1 = reinterpret_cast<int32_t (*)()>(library.Symbol("vr1"));
  auto gw1 = reinterpret_cast<int32_t (*)(int32_t, const char*)>(library.Symbol("gw1"));
  if (vr1 == nullptr || gw1 == nullptr) return {};
  vr1();
  return Watched([&] { return gw1(5, text.c_str()); });
}

}  // namespace driver_testing
