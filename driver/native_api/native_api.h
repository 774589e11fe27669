#pragma once
// 1C:Enterprise's Native API component interfaces, declared from their maker's published
// description: the value type tVariant with its type codes, 16-bit WCHAR_T strings on every
// system, the platform's memory manager, and the component object (IComponentBase, made of
// IInitDoneBase, ILanguageExtenderBase and LocaleBase, in this order and with their methods
// in the order given here).
//
// The platform is built with the Microsoft compiler on Windows and with GCC on Linux, and the
// tables we hand over must look as that compiler lays them out:
// - a virtual destructor takes one table slot with the Microsoft compiler (its deleting
//   destructor, `this` in ECX on x86, a flags word), two with GCC (complete and deleting);
// - on 32-bit Windows the methods use __stdcall (`this` on the stack), the exported
//   functions the C convention; on x64 and on Linux there is one convention.
// C++ long is part of the binary interface: 32 bits on Windows, 64 on Linux x86-64.
#include <cstddef>
#include <cstdint>
#include <ctime>

#if defined(_WIN32)
#define NATIVE_API_CALL __stdcall
#if defined(__i386__)
#define NATIVE_API_THISCALL __thiscall
#else
#define NATIVE_API_THISCALL
#endif
// One slot, as the Microsoft compiler gives a virtual destructor. Nobody deletes through
// these tables (objects go back through DestroyObject), but the slot must be there.
#define NATIVE_API_DESTRUCTOR_SLOTS(Interface)                                   \
  virtual void* NATIVE_API_THISCALL DeletingDestructor(unsigned int flags) = 0; \
                                                                                 \
 protected:                                                                      \
  ~Interface() = default;                                                        \
                                                                                 \
 public:
// What a final class puts into that slot: destroy, and free when the flags say so.
#define NATIVE_API_DELETING_DESTRUCTOR(Class)                                           \
  void* NATIVE_API_THISCALL DeletingDestructor(unsigned int flags) override {           \
    this->~Class();                                                                     \
    if (flags & 1) ::operator delete(static_cast<void*>(this));                         \
    return this;                                                                        \
  }
#else
#define NATIVE_API_CALL
#define NATIVE_API_DESTRUCTOR_SLOTS(Interface) virtual ~Interface() = default;
#define NATIVE_API_DELETING_DESTRUCTOR(Class)
#endif

namespace native {

using WCHAR_T = char16_t;
using TYPEVAR = uint16_t;

enum VariantType : TYPEVAR {
  VTYPE_EMPTY = 0,
  VTYPE_NULL,
  VTYPE_I2,
  VTYPE_I4,
  VTYPE_R4,
  VTYPE_R8,
  VTYPE_DATE,
  VTYPE_TM,
  VTYPE_PSTR,
  VTYPE_INTERFACE,
  VTYPE_ERROR,
  VTYPE_BOOL,
  VTYPE_VARIANT,
  VTYPE_I1,
  VTYPE_UI1,
  VTYPE_UI2,
  VTYPE_UI4,
  VTYPE_I8,
  VTYPE_UI8,
  VTYPE_INT,
  VTYPE_UINT,
  VTYPE_HRESULT,
  VTYPE_PWSTR,
  VTYPE_BLOB,
  VTYPE_CLSID,
  VTYPE_STR_BLOB = 0x0fff,
  VTYPE_VECTOR = 0x1000,
  VTYPE_ARRAY = 0x2000,
  VTYPE_BYREF = 0x4000,
  VTYPE_RESERVED = 0x8000,
  VTYPE_TYPEMASK = 0x0fff,
};

struct Guid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
};

// The value first (as wide as the widest member, struct tm of the system's C library),
// then the element count of a vector, then the type code.
struct tVariant {
  union {
    int8_t i8Val;
    int16_t shortVal;
    int32_t lVal;
    int intVal;
    unsigned int uintVal;
    int64_t llVal;
    uint8_t ui8Val;
    uint16_t ushortVal;
    uint32_t ulVal;
    uint64_t ullVal;
    int32_t errCode;
    long hRes;
    float fltVal;
    double dblVal;
    bool bVal;
    char chVal;
    wchar_t wchVal;
    double date;  // the Windows DATE: days since 30 December 1899
    Guid IDVal;
    tVariant* pvarVal;
    std::tm tmVal;
    struct {
      void* pInterfaceVal;
      Guid InterfaceID;
    } iface;
    struct {
      char* pstrVal;
      uint32_t strLen;  // bytes
    } str;
    struct {
      WCHAR_T* pwstrVal;
      uint32_t wstrLen;  // characters, without the terminating zero
    } wstr;
  };
  uint32_t cbElements;
  TYPEVAR vt;
};

static_assert(sizeof(WCHAR_T) == 2);
static_assert(offsetof(tVariant, wstr.wstrLen) == sizeof(void*));
#if defined(_WIN32)
// struct tm of the Microsoft C library is nine ints; the union rounds 36 up to 40.
static_assert(sizeof(long) == 4 && sizeof(std::tm) == 36);
static_assert(sizeof(tVariant) == 48 && offsetof(tVariant, cbElements) == 40 && offsetof(tVariant, vt) == 44);
#elif defined(__linux__) && defined(__x86_64__)
// glibc's struct tm adds tm_gmtoff and tm_zone: 56 bytes.
static_assert(sizeof(long) == 8 && sizeof(std::tm) == 56);
static_assert(sizeof(tVariant) == 64 && offsetof(tVariant, cbElements) == 56 && offsetof(tVariant, vt) == 60);
#else
#error "the Native API layout is pinned for Linux x86-64 and Windows x86 / x86-64 only"
#endif

// The platform's allocator: every string a component hands to the platform comes from it,
// and the platform frees it.
class IMemoryManager {
 public:
  NATIVE_API_DESTRUCTOR_SLOTS(IMemoryManager)
  virtual bool NATIVE_API_CALL AllocMemory(void** memory, unsigned long bytes) = 0;
  virtual void NATIVE_API_CALL FreeMemory(void** memory) = 0;
};

class IInitDoneBase {
 public:
  NATIVE_API_DESTRUCTOR_SLOTS(IInitDoneBase)
  // `connection` is the platform's IAddInDefBase.
  virtual bool NATIVE_API_CALL Init(void* connection) = 0;
  virtual bool NATIVE_API_CALL setMemManager(void* memoryManager) = 0;
  virtual long NATIVE_API_CALL GetInfo() = 0;
  virtual void NATIVE_API_CALL Done() = 0;
};

class ILanguageExtenderBase {
 public:
  NATIVE_API_DESTRUCTOR_SLOTS(ILanguageExtenderBase)
  virtual bool NATIVE_API_CALL RegisterExtensionAs(WCHAR_T** name) = 0;
  virtual long NATIVE_API_CALL GetNProps() = 0;
  virtual long NATIVE_API_CALL FindProp(const WCHAR_T* name) = 0;
  virtual const WCHAR_T* NATIVE_API_CALL GetPropName(long property, long alias) = 0;
  virtual bool NATIVE_API_CALL GetPropVal(const long property, tVariant* value) = 0;
  virtual bool NATIVE_API_CALL SetPropVal(const long property, tVariant* value) = 0;
  virtual bool NATIVE_API_CALL IsPropReadable(const long property) = 0;
  virtual bool NATIVE_API_CALL IsPropWritable(const long property) = 0;
  virtual long NATIVE_API_CALL GetNMethods() = 0;
  virtual long NATIVE_API_CALL FindMethod(const WCHAR_T* name) = 0;
  virtual const WCHAR_T* NATIVE_API_CALL GetMethodName(const long method, const long alias) = 0;
  virtual long NATIVE_API_CALL GetNParams(const long method) = 0;
  virtual bool NATIVE_API_CALL GetParamDefValue(const long method, const long parameter, tVariant* value) = 0;
  virtual bool NATIVE_API_CALL HasRetVal(const long method) = 0;
  virtual bool NATIVE_API_CALL CallAsProc(const long method, tVariant* parameters, const long count) = 0;
  virtual bool NATIVE_API_CALL CallAsFunc(const long method, tVariant* result, tVariant* parameters,
                                          const long count) = 0;
};

class LocaleBase {
 public:
  NATIVE_API_DESTRUCTOR_SLOTS(LocaleBase)
  virtual void NATIVE_API_CALL SetLocale(const WCHAR_T* locale) = 0;
};

// The object the platform gets from GetClassObject: the three bases at offsets 0, one and
// two pointers, each with its own table.
class IComponentBase : public IInitDoneBase, public ILanguageExtenderBase, public LocaleBase {};

enum AppCapabilities : int {
  eAppCapabilitiesInvalid = -1,
  eAppCapabilities1 = 1,
  eAppCapabilities2 = 2,
  eAppCapabilities3 = 3,
};

enum AttachType : int {
  eCanAttachNotIsolated = 1,
  eCanAttachIsolated = 2,
  eCanAttachAny = 3,
};

}  // namespace native
