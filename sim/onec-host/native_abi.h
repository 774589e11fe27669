#pragma once
// The Native API binary interface as the platform sees it, written from its maker's
// description and on purpose not from the component's own declarations, so that a component
// whose tables only agree with themselves fails here:
// - a component object is a pointer to three bases (init/done, language extension, locale),
//   one pointer apart, each starting with a pointer to its table of functions;
// - each table starts with the destructor slots of the compiler the platform is built with
//   (the Microsoft compiler: one; GCC: two), then the methods in their published order;
// - on 32-bit Windows every method is __stdcall with the object as its first argument;
// - tVariant is the value (as wide as struct tm of the C library, 8-byte aligned), a 32-bit
//   element count and a 16-bit type code; a string value is a pointer and a 32-bit length.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(_WIN32)
#define HOST_NATIVE_CALL __stdcall
#else
#define HOST_NATIVE_CALL
#endif
#if defined(_WIN32) && defined(__i386__)
// The Microsoft compiler's destructors take the object in ECX.
#define HOST_NATIVE_THISCALL __attribute__((thiscall))
#else
#define HOST_NATIVE_THISCALL
#endif

namespace onec_host::native_abi {

#if defined(_WIN32)
inline constexpr int kDestructorSlots = 1;
inline constexpr size_t kVariantValueBytes = 40;  // struct tm: nine ints, rounded up to 8
#else
inline constexpr int kDestructorSlots = 2;
inline constexpr size_t kVariantValueBytes = 56;  // glibc's struct tm with tm_gmtoff and tm_zone
#endif

// The three bases of a component object, by their position.
enum Base : int { kInitDone = 0, kLanguageExtender = 1, kLocale = 2 };

// Method slots of each base, counted after the destructor slots.
enum InitDoneSlot : int { kInit, kSetMemManager, kGetInfo, kDone };
enum LanguageExtenderSlot : int {
  kRegisterExtensionAs,
  kGetNProps,
  kFindProp,
  kGetPropName,
  kGetPropVal,
  kSetPropVal,
  kIsPropReadable,
  kIsPropWritable,
  kGetNMethods,
  kFindMethod,
  kGetMethodName,
  kGetNParams,
  kGetParamDefValue,
  kHasRetVal,
  kCallAsProc,
  kCallAsFunc,
};
enum LocaleSlot : int { kSetLocale };

using Char16 = char16_t;

struct Variant {
  alignas(8) unsigned char value[kVariantValueBytes];
  uint32_t elements;
  uint16_t type;
};
static_assert(sizeof(Variant) == kVariantValueBytes + 8);

// The type codes the host passes or reads.
enum VariantType : uint16_t {
  kEmpty = 0,
  kNull = 1,
  kI2 = 2,
  kI4 = 3,
  kR4 = 4,
  kR8 = 5,
  kDate = 6,
  kTm = 7,
  kPstr = 8,
  kError = 10,
  kBool = 11,
  kI8 = 17,
  kPwstr = 22,
  kBlob = 23,
};

inline Variant EmptyVariant() {
  Variant v;
  std::memset(&v, 0, sizeof v);
  return v;
}

template <typename T>
T ValueAs(const Variant& v) {
  T value;
  std::memcpy(&value, v.value, sizeof value);
  return value;
}

template <typename T>
void SetValue(Variant& v, uint16_t type, T value) {
  std::memcpy(v.value, &value, sizeof value);
  v.type = type;
}

// A string value: the pointer, then its length in characters. The text stays the host's.
inline void SetString(Variant& v, std::u16string& text) {
  Char16* pointer = text.data();
  const uint32_t length = static_cast<uint32_t>(text.size());
  std::memcpy(v.value, &pointer, sizeof pointer);
  std::memcpy(v.value + sizeof pointer, &length, sizeof length);
  v.type = kPwstr;
}

// Calls method `slot` of base `base` of a component object.
template <typename Result, typename... Args>
Result Call(void* object, Base base, int slot, Args... args) {
  void* self = static_cast<char*>(object) + base * sizeof(void*);
  void* const* table = *static_cast<void* const* const*>(self);
  using Function = Result(HOST_NATIVE_CALL*)(void*, Args...);
  return reinterpret_cast<Function>(table[kDestructorSlots + slot])(self, args...);
}

}  // namespace onec_host::native_abi
