#include "admin/win32/fonts.h"

#include <cwchar>

namespace admin::win32 {

namespace {

int CALLBACK FaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

const wchar_t* FirstPresent(std::initializer_list<const wchar_t*> faces) {
  const wchar_t* chosen = nullptr;
  for (const wchar_t* face : faces) {
    chosen = face;
    if (HasFontFace(face)) break;
  }
  return chosen != nullptr ? chosen : L"";
}

HFONT Make(const wchar_t* face, int height, bool bold, bool underline) {
  return CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, underline ? TRUE : FALSE, FALSE,
                     RUSSIAN_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, face);
}

}  // namespace

bool HasFontFace(const wchar_t* face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = RUSSIAN_CHARSET;  // a face that has no Cyrillic letters is of no use
  wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
  bool found = false;
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesExW(dc, &wanted, FaceFound, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  return found;
}

HFONT DesignFont(std::initializer_list<const wchar_t*> faces, int points, bool bold, bool underline) {
  HDC dc = GetDC(nullptr);
  const int height = -MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
  ReleaseDC(nullptr, dc);
  return Make(FirstPresent(faces), height, bold, underline);
}

HFONT DesignFontPixels(std::initializer_list<const wchar_t*> faces, int height, bool bold) {
  return Make(FirstPresent(faces), height, bold, false);
}

}  // namespace admin::win32
