#pragma once
// BSTR: UTF-16 text whose pointer points at the first character, with the length in bytes
// in the 32-bit word before it and a zero character after the text. A null BSTR is the
// empty text. Allocated and freed only through these functions.
#include <string>
#include <string_view>

#include "platform/com/types.h"

namespace com {

using BSTR = OLECHAR*;

// Copies a zero-terminated text; null gives null.
BSTR SysAllocString(const OLECHAR* text);
// `length` characters, copied from `text` when it is not null (zero-filled otherwise).
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

// The helpers our code uses: a copy of a view, and the text of a BSTR (null reads as empty).
BSTR AllocBstr(std::u16string_view text);
inline std::u16string_view BstrView(BSTR text) { return {text, SysStringLen(text)}; }

// Owns one BSTR.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::u16string_view text) : s_(AllocBstr(text)) {}
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  Bstr(Bstr&& o) noexcept : s_(o.s_) { o.s_ = nullptr; }
  Bstr& operator=(Bstr&& o) noexcept {
    if (this != &o) {
      SysFreeString(s_);
      s_ = o.s_;
      o.s_ = nullptr;
    }
    return *this;
  }
  ~Bstr() { SysFreeString(s_); }
  BSTR Get() const { return s_; }
  BSTR* Put() {
    SysFreeString(s_);
    s_ = nullptr;
    return &s_;
  }
  std::u16string_view View() const { return BstrView(s_); }

 private:
  BSTR s_ = nullptr;
};

}  // namespace com
