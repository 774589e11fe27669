#include "admin/win32/firmware_window.h"

#include <commctrl.h>
#include <commdlg.h>

#include <utility>

#include "admin/core/window_texts.h"
#include "admin/win32/control_ids.h"
#include "admin/win32/dialog_seam.h"
#include "admin/win32/message_loop.h"
#include "admin/win32/wide_text.h"

namespace admin::win32 {

namespace {

constexpr const FirmwareWindowTexts& kTexts = kFirmwareWindowTexts;
constexpr int kPanelHeight = 41;

// "Description|pattern;pattern" as the file dialog takes it: each part ended by a zero.
std::wstring FileDialogFilter(const std::string& filter) {
  std::wstring wide = Wide(filter);
  for (wchar_t& c : wide)
    if (c == L'|') c = L'\0';
  return wide + L'\0' + L'\0';
}

}  // namespace

FirmwareWindow::FirmwareWindow(HWND owner, FirmwareWindowSetup setup)
    : owner_(owner), boxes_(nullptr), model_(std::move(setup), *this, boxes_, link_) {
  Create(L"VorlanCDFirmwareWindow", Wide(kFirmwareWindowCaption), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
         WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, 0, 0, 100, 100, owner);
  boxes_.SetOwner(Handle());
  // The owner's font: the tool's windows share one look.
  SendMessageW(Handle(), WM_SETFONT, SendMessageW(owner, WM_GETFONT, 0, 0), FALSE);
  const SIZE outer = OuterSize(Handle(), kFirmwareWindowWidth, kFirmwareWindowHeight);
  SetWindowPos(Handle(), nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CreateControls();
}

// The link wrapper closes any link still open.
FirmwareWindow::~FirmwareWindow() = default;

void FirmwareWindow::CreateControls() {
  HWND w = Handle();
  const int width = kFirmwareWindowWidth;
  Place(CreateControl(w, kPathFieldLabel, L"STATIC", Wide(kFirmwarePathLabel), SS_LEFT), 8, 8, 400, 16);
  HWND path = CreateControl(w, kFirmwarePathEdit, L"EDIT", L"", WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
  Place(path, 8, 26, width - 8 - 8 - 120 - 6, 21);
  SetWindowSubclass(path, PathFieldProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
  Place(CreateControl(w, kSelectFileButton, L"BUTTON", Wide(kTexts.selectFileButton), WS_TABSTOP | BS_PUSHBUTTON),
        width - 8 - 120, 25, 120, 23);
  Place(CreateControl(w, kUploadButton, L"BUTTON", Wide(kTexts.uploadButton), WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED),
        8, 55, 150, 25);
  HWND progress = CreateControl(w, kUploadProgress, PROGRESS_CLASSW, L"", 0);
  Place(progress, 166, 57, width - 166 - 8, 21);
  SendMessageW(progress, PBM_SETRANGE32, 0, FirmwareWindowModel::ProgressMaximum());
  ShowWindow(progress, SW_HIDE);
  // The fault in two lines down to the bottom panel; a longer one is cut short there (the
  // whole of a file's fault stays in the path field).
  const int panelTop = kFirmwareWindowHeight - kPanelHeight;
  HWND error = CreateControl(w, kUploadErrorLabel, L"STATIC", L"", SS_LEFT | SS_EDITCONTROL | SS_NOPREFIX);
  Place(error, 8, 86, width - 16, panelTop - 2 - 86);
  ShowWindow(error, SW_HIDE);

  // The bottom panel: "Быстрое программирование" on the left, "Закрыть" on the right.
  Place(CreateControl(w, kFirmwareBottomPanel, L"STATIC", L"", SS_ETCHEDHORZ), 0, panelTop, width, 2);
  Place(CreateControl(w, kFastProgrammingCheck, L"BUTTON", Wide(kTexts.fastProgrammingCheck), WS_TABSTOP | BS_AUTOCHECKBOX),
        8, panelTop + 12, 260, 20);
  Place(CreateControl(w, IDCANCEL, L"BUTTON", Wide(kTexts.closeButton), WS_TABSTOP | BS_PUSHBUTTON),
        width - 8 - 75, panelTop + 8, 75, 25);
}

void FirmwareWindow::Showing() {
  // The showing steps: no file, nothing to upload; centred over the main window.
  model_.Shown();
  CenterOver(Handle(), owner_);
}

LRESULT CALLBACK FirmwareWindow::PathFieldProcedure(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                    DWORD_PTR self) {
  // A double-click on the path field is "Выбрать файл".
  if (message == WM_LBUTTONDBLCLK) {
    reinterpret_cast<FirmwareWindow*>(self)->model_.SelectFile();
    return 0;
  }
  return DefSubclassProc(field, message, wParam, lParam);
}

LRESULT FirmwareWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kSelectFileButton: model_.SelectFile(); return 0;
        case kUploadButton: model_.Upload(); return 0;
        case kFastProgrammingCheck:
          model_.SetFastProgramming(SendMessageW(Control(kFastProgrammingCheck), BM_GETCHECK, 0, 0) == BST_CHECKED);
          return 0;
        case IDCANCEL:  // "Закрыть" and Esc
          if (model_.CloseRequested()) Finish(IDCANCEL);
          return 0;
        default: return 0;
      }
    case WM_CLOSE:
      // A close during a file read or an upload waits for its end.
      if (model_.CloseRequested()) Finish(IDCANCEL);
      return 0;
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lParam) == Control(kUploadErrorLabel)) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, RGB(255, 0, 0));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      }
      return 0;  // the window's face
    default:
      break;
  }
  return Default(message, wParam, lParam);
}

void FirmwareWindow::ShowState() {
  HWND path = Control(kFirmwarePathEdit);
  SetControlText(path, Wide(model_.PathText()));
  EnableWindow(path, model_.FileControlsEnabled());
  EnableWindow(Control(kSelectFileButton), model_.FileControlsEnabled());
  EnableWindow(Control(kUploadButton), model_.UploadEnabled());
  HWND error = Control(kUploadErrorLabel);
  SetControlText(error, FittedText(error, Wide(model_.ErrorText())));
  ShowWindow(error, model_.ErrorShown() ? SW_SHOW : SW_HIDE);
  HWND progress = Control(kUploadProgress);
  // Hidden, the bar forgets its value, so that every upload shows its progress from 0.
  SendMessageW(progress, PBM_SETPOS, model_.ProgressShown() ? static_cast<WPARAM>(model_.Progress()) : 0, 0);
  ShowWindow(progress, model_.ProgressShown() ? SW_SHOW : SW_HIDE);
  UpdateWindow(Handle());
}

void FirmwareWindow::ProcessPendingEvents() { ProcessPendingMessages(); }

std::optional<std::string> FirmwareWindow::ChooseFile() {
  FileOpenRequest request;
  request.owner = Handle();
  request.filter = FileDialogFilter(kFirmwareFileFilter);
  // Read-only box hidden, the current directory kept, the file must exist, resizable.
  request.flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST |
                  OFN_ENABLESIZING;
  const auto path = Dialogs().ChooseFile(request);
  if (!path) return std::nullopt;
  return Utf8(*path);
}

void FirmwareWindow::Close() { Finish(IDCANCEL); }

}  // namespace admin::win32
