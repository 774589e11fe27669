#pragma once
// IUnknown and IClassFactory. An interface is a structure whose first member points at a
// table of its methods in declaration order, IUnknown's three first: exactly what a C++
// class of pure virtual functions with single inheritance and no virtual destructor is.
// Each interface names its identifier as kIid.
#include <cstddef>
#include <utility>

#include "platform/com/guid.h"
#include "platform/com/types.h"

namespace com {

struct IUnknown {
  static constexpr GUID kIid = MakeGuid("{00000000-0000-0000-C000-000000000046}");
  virtual HRESULT COM_CALL QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG COM_CALL AddRef() = 0;
  virtual ULONG COM_CALL Release() = 0;

 protected:
  ~IUnknown() = default;  // objects are freed through Release, never deleted by a caller
};

struct IClassFactory : IUnknown {
  static constexpr GUID kIid = MakeGuid("{00000001-0000-0000-C000-000000000046}");
  virtual HRESULT COM_CALL CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
  virtual HRESULT COM_CALL LockServer(BOOL lock) = 0;

 protected:
  ~IClassFactory() = default;
};

// QueryInterface by type: the interface or null (the reference is the caller's).
template <typename Interface>
Interface* Query(IUnknown* object) {
  void* found = nullptr;
  if (object == nullptr || Failed(object->QueryInterface(Interface::kIid, &found))) return nullptr;
  return static_cast<Interface*>(found);
}

// Holds one reference and releases it; what the helpers and hosts use to stay leak-free.
template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes over a reference the caller already holds.
  static ComPtr Adopt(Interface* p) {
    ComPtr c;
    c.p_ = p;
    return c;
  }
  ComPtr(const ComPtr& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr(ComPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~ComPtr() { Reset(); }
  void Reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  Interface* Get() const { return p_; }
  Interface* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For out-parameters: releases what is held and hands out the slot.
  Interface** Put() {
    Reset();
    return &p_;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }
  Interface* Detach() { return std::exchange(p_, nullptr); }

 private:
  Interface* p_ = nullptr;
};

}  // namespace com
