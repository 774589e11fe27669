#pragma once
// The designed fonts (Tahoma, Arial, Courier New), or the nearest face the system has where
// one is missing, always with the Cyrillic character set.
#include <windows.h>

#include <initializer_list>

namespace admin::win32 {

// The first of `faces` that the system has (the last one otherwise), `points` high.
HFONT DesignFont(std::initializer_list<const wchar_t*> faces, int points, bool bold = false, bool underline = false);
// The same with a height in pixels, as a form designer stores it (negative: the character height).
HFONT DesignFontPixels(std::initializer_list<const wchar_t*> faces, int height, bool bold = false);
// Whether the system has that face with Cyrillic letters.
bool HasFontFace(const wchar_t* face);

// Deletes the font when it goes.
class FontHandle {
 public:
  FontHandle() = default;
  explicit FontHandle(HFONT font) : font_(font) {}
  ~FontHandle() { if (font_ != nullptr) DeleteObject(font_); }
  FontHandle(const FontHandle&) = delete;
  FontHandle& operator=(const FontHandle&) = delete;
  FontHandle& operator=(HFONT font) {
    if (font_ != nullptr) DeleteObject(font_);
    font_ = font;
    return *this;
  }
  HFONT Get() const { return font_; }
  WPARAM Param() const { return reinterpret_cast<WPARAM>(font_); }

 private:
  HFONT font_ = nullptr;
};

}  // namespace admin::win32
