#include <winsock2.h>

#include "admin/win32/converter_search_window.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "admin/win32/control_ids.h"
#include "admin/win32/message_loop.h"
#include "admin/win32/wide_text.h"

namespace admin::win32 {

namespace {

constexpr UINT kDatagramsWaiting = WM_APP + 1;
constexpr UINT kShownSteps = WM_APP + 2;
constexpr UINT_PTR kResearchTimerId = 1;
constexpr int kPanelHeight = 41;

// Texts keep the line breaks they were written with.
std::wstring LabelText(const char* utf8) { return Wide(utf8); }

template <size_t N>
void AddItems(HWND combo, const char* const (&items)[N]) {
  for (const char* item : items) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
}

// The height a word-wrapped text needs at that width in the control's font.
int WrappedHeight(HWND control, int width) {
  const std::wstring text = ControlText(control);
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
  RECT r{0, 0, width, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return r.bottom - r.top;
}

// An autosized label at its designed place.
void PlaceLabel(HWND label, int left, int top) {
  const SIZE size = TextSize(label, ControlText(label));
  Place(label, left, top, size.cx + 2, size.cy);
}

}  // namespace

bool WatchedDiscoveryEndpoint::Open(std::string& error) {
  if (!UdpDiscoveryEndpoint::Open(error)) return false;
  WSAAsyncSelect(static_cast<SOCKET>(Socket().Handle()), window_, message_, FD_READ);
  return true;
}

void WatchedDiscoveryEndpoint::Close() {
  // The watch ends before its socket closes.
  if (IsOpen()) WSAAsyncSelect(static_cast<SOCKET>(Socket().Handle()), window_, 0, 0);
  UdpDiscoveryEndpoint::Close();
}

ConverterSearchWindow::ConverterSearchWindow(HWND owner, ToolConfig config)
    : owner_(owner),
      font_(DesignFontPixels({L"Tahoma", L"DejaVu Sans Condensed", L"DejaVu Sans"}, -11)),
      endpoint_(kDatagramsWaiting),
      researchTimer_(kResearchTimerId, [this] { model_.ResearchTimerFired(); }),
      model_(ConverterSearchSetup{std::move(config)}, *this, boxes_, endpoint_, researchTimer_) {
  Create(L"VorlanCDConverterSearchWindow", Wide(kConverterSearchCaption),
         WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, 0, 0, 100, 100,
         owner);
  boxes_.SetOwner(Handle());
  endpoint_.SetWindow(Handle());
  researchTimer_.SetWindow(Handle());
  SendMessageW(Handle(), WM_SETFONT, font_.Param(), FALSE);
  CreateControls();
  PlaceControls();
}

// Reports that arrive from now on are lost: the model closes the endpoint with the window.
ConverterSearchWindow::~ConverterSearchWindow() = default;

void ConverterSearchWindow::CreateControls() {
  HWND w = Handle();
  CreateControl(w, kSearchButton, L"BUTTON", Wide(kSearchButtonCaption), WS_TABSTOP | BS_PUSHBUTTON);
  CreateControl(w, kFoundLabel, L"STATIC", L"Найденные устройства:", SS_LEFT);
  HWND list = CreateControl(w, kDeviceList, WC_LISTVIEWW, L"",
                            WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                            WS_EX_CLIENTEDGE);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT,
               LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  const wchar_t* const columns[] = {L"MAC адрес", L"IP адрес", L"Маска подсети"};
  for (int i = 0; i < 3; ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<wchar_t*>(columns[i]);
    column.cx = 120;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
  }
  CreateControl(w, kClearResultsButton, L"BUTTON", L"Очистить результаты поиска", WS_TABSTOP | BS_PUSHBUTTON);
  CreateControl(w, kSearchHintLabel, L"STATIC", LabelText(kSearchHint), SS_LEFT | SS_NOPREFIX);

  CreateControl(w, kParametersLabel, L"STATIC", L"Параметры выбраного устройства:", SS_LEFT);
  CreateControl(w, kAddressLabel, L"STATIC", L"IP адрес", SS_LEFT);
  CreateControl(w, kAddressEdit, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
  CreateControl(w, kMaskLabel, L"STATIC", L"Маска подсети", SS_RIGHT);
  CreateControl(w, kMaskEdit, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
  CreateControl(w, kSpeedLabel, L"STATIC", L"Скорость COM-порта", SS_LEFT);
  HWND speed = CreateControl(w, kSpeedCombo, L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL);
  AddItems(speed, kConverterBaudRateItems);
  // The limit is on typing only: a speed filled in from a report stays whole.
  SendMessageW(speed, CB_LIMITTEXT, 7, 0);
  SetControlText(speed, Wide(kInitialConverterBaudRate));
  CreateControl(w, kFramingLabel, L"STATIC", L"Parity/data/stop", SS_LEFT);
  HWND parity = CreateControl(w, kParityCombo, L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST);
  AddItems(parity, kParityItems);
  HWND dataBits = CreateControl(w, kDataBitsCombo, L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST);
  AddItems(dataBits, kDataBitsItems);
  HWND stopBits = CreateControl(w, kStopBitsCombo, L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST);
  AddItems(stopBits, kStopBitsItems);
  const discovery::Framing initial{};
  SendMessageW(parity, CB_SETCURSEL, static_cast<WPARAM>(initial.parityIndex), 0);
  SendMessageW(dataBits, CB_SETCURSEL, static_cast<WPARAM>(initial.dataBitsIndex), 0);
  SendMessageW(stopBits, CB_SETCURSEL, static_cast<WPARAM>(initial.stopBitsIndex), 0);
  CreateControl(w, kApplyButton, L"BUTTON", L"Установить", WS_TABSTOP | BS_PUSHBUTTON);

  CreateControl(w, kSeparator, L"STATIC", L"", SS_ETCHEDHORZ);
  CreateControl(w, kOwnAddressesLabel, L"STATIC", L"IP адреса вашего компьютера:", SS_LEFT);
  CreateControl(w, kOwnAddressesMemo, L"EDIT", L"", WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                WS_EX_CLIENTEDGE);
  CreateControl(w, kAddressHintLabel, L"STATIC", LabelText(kAddressHint), SS_LEFT | SS_NOPREFIX);
  CreateControl(w, kSearchBottomPanel, L"STATIC", L"", SS_ETCHEDHORZ);
  CreateControl(w, kSearchOkButton, L"BUTTON", L"OK", WS_TABSTOP | BS_PUSHBUTTON);
  CreateControl(w, IDCANCEL, L"BUTTON", L"Отмена", WS_TABSTOP | BS_PUSHBUTTON);
}

void ConverterSearchWindow::PlaceControls() {
  Place(Control(kSearchButton), 8, 8, 393, 25);
  PlaceLabel(Control(kFoundLabel), 16, 40);
  Place(Control(kDeviceList), 24, 59, 393, 142);
  Place(Control(kClearResultsButton), 16, 207, 201, 25);
  // Where the hint needs more lines than designed, everything below it moves down.
  const int hintHeight = std::max(65, WrappedHeight(Control(kSearchHintLabel), 539));
  const int growth = hintHeight - 65;
  Place(Control(kSearchHintLabel), 16, 238, 539, hintHeight);

  PlaceLabel(Control(kParametersLabel), 461, 56);
  PlaceLabel(Control(kAddressLabel), 485, 91);
  Place(Control(kAddressEdit), 534, 88, 139, 21);
  // Right-aligned: it ends where it was designed to end, before its field.
  HWND mask = Control(kMaskLabel);
  PlaceLabel(mask, 452, 118);
  RECT maskRect{};
  GetWindowRect(mask, &maskRect);
  const int maskWidth = maskRect.right - maskRect.left;
  Place(mask, std::min(452, 534 - 6 - maskWidth), 118, maskWidth, maskRect.bottom - maskRect.top);
  Place(Control(kMaskEdit), 534, 115, 139, 21);
  PlaceLabel(Control(kSpeedLabel), 423, 145);
  Place(Control(kSpeedCombo), 537, 142, 139, 200);
  PlaceLabel(Control(kFramingLabel), 449, 172);
  Place(Control(kParityCombo), 534, 169, 59, 200);
  Place(Control(kDataBitsCombo), 599, 169, 34, 200);
  Place(Control(kStopBitsCombo), 639, 169, 34, 200);
  Place(Control(kApplyButton), 534, 196, 139, 25);

  Place(Control(kSeparator), 22, 309 + growth, 633, 2);
  PlaceLabel(Control(kOwnAddressesLabel), 22, 311 + growth);
  Place(Control(kOwnAddressesMemo), 22, 330 + growth, 201, 98);
  const int addressHintHeight = std::max(91, WrappedHeight(Control(kAddressHintLabel), 330));
  Place(Control(kAddressHintLabel), 235, 330 + growth, 330, addressHintHeight);

  const int height = std::max(kSearchClientHeight + growth, 330 + growth + addressHintHeight + 8 + kPanelHeight);
  const int panelTop = height - kPanelHeight;
  Place(Control(kSearchBottomPanel), 0, panelTop, kSearchClientWidth, 2);
  Place(Control(kSearchOkButton), 272, panelTop + 8, 75, 25);
  Place(Control(IDCANCEL), 353, panelTop + 8, 75, 25);
  const SIZE outer = OuterSize(Handle(), kSearchClientWidth, height);
  SetWindowPos(Handle(), nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ConverterSearchWindow::Showing() { CenterOver(Handle(), owner_); }

void ConverterSearchWindow::Shown() {
  // The showing steps run from the message loop, so that a modal run of the window is
  // already waiting for its result when they end it (the endpoint cannot open) or the
  // search pause handles a click on "OK".
  PostMessageW(Handle(), kShownSteps, 0, 0);
}

void ConverterSearchWindow::Hidden() { model_.Hidden(); }

LRESULT ConverterSearchWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kShownSteps:
      if (Running() && !Finished()) model_.Shown();
      return 0;
    case kDatagramsWaiting:
      model_.DatagramsArrived();
      return 0;
    case WM_TIMER:
      if (wParam == researchTimer_.Id()) researchTimer_.Fired();
      return 0;
    case WM_COMMAND:
      Command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_NOTIFY:
      ListChanged(*reinterpret_cast<const NMHDR*>(lParam));
      return 0;
    case WM_CLOSE:
      Finish(IDCANCEL);
      return 0;
    default:
      break;
  }
  return Default(message, wParam, lParam);
}

void ConverterSearchWindow::Command(int id, int code, HWND control) {
  auto text = [control] { return Utf8(ControlText(control)); };
  auto index = [control] { return static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0)); };
  switch (id) {
    case kSearchButton: model_.Search(); return;
    case kClearResultsButton: model_.ClearResults(); return;
    case kApplyButton: model_.ApplyConverterSettings(); return;
    case kSearchOkButton: Finish(IDOK); return;
    case IDCANCEL: Finish(IDCANCEL); return;
    case kAddressEdit:
      if (code == EN_CHANGE) model_.EditAddress(text());
      return;
    case kMaskEdit:
      if (code == EN_CHANGE) model_.EditMask(text());
      return;
    case kSpeedCombo:
      if (code == CBN_EDITCHANGE) {
        model_.EditBaudRate(text());
      } else if (code == CBN_SELCHANGE && index() != CB_ERR) {
        model_.EditBaudRate(Utf8(ComboItemText(control, index())));
      }
      return;
    case kParityCombo:
      if (code == CBN_SELCHANGE) model_.ChooseParity(index());
      return;
    case kDataBitsCombo:
      if (code == CBN_SELCHANGE) model_.ChooseDataBits(index());
      return;
    case kStopBitsCombo:
      if (code == CBN_SELCHANGE) model_.ChooseStopBits(index());
      return;
    default:
      return;
  }
}

void ConverterSearchWindow::ListChanged(const NMHDR& header) {
  if (header.idFrom != kDeviceList || updatingControls_) return;
  if (header.code == NM_CLICK) {
    model_.ListClicked();
  } else if (header.code == LVN_ITEMCHANGED) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    // A row's state changes when it is chosen and when it is left: both are changes of that row.
    if ((change.uChanged & LVIF_STATE) == 0 || change.iItem < 0) return;
    const int chosen = static_cast<int>(SendMessageW(Control(kDeviceList), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    model_.SetChosenRow(chosen);
    model_.RowChanged(change.iItem);
  }
}

void ConverterSearchWindow::ShowOwnAddresses() {
  std::wstring text;
  for (const std::string& address : model_.OwnAddresses()) text += (text.empty() ? L"" : L"\r\n") + Wide(address);
  SetControlText(Control(kOwnAddressesMemo), text);
}

void ConverterSearchWindow::ShowRows() {
  HWND list = Control(kDeviceList);
  const auto& rows = model_.Found().Rows();
  // Rewriting the rows is not a change of their state: the fields keep their values.
  updatingControls_ = true;
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  if (rows.empty()) SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  for (int row = count; row < static_cast<int>(rows.size()); ++row) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<wchar_t*>(L"");
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    const discovery::FoundDevice& device = rows[static_cast<size_t>(row)];
    const std::string* texts[3] = {&device.macText, &device.address, &device.mask};
    for (int column = 0; column < 3; ++column) {
      const std::wstring text = Wide(*texts[column]);
      LVITEMW item{};
      item.iSubItem = column;
      item.pszText = const_cast<wchar_t*>(text.c_str());
      SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    }
  }
  if (rows.empty()) model_.SetChosenRow(-1);
  updatingControls_ = false;
}

void ConverterSearchWindow::ShowFields() {
  const discovery::ConfigurationFields& fields = model_.Fields();
  SetControlText(Control(kAddressEdit), Wide(fields.address));
  SetControlText(Control(kMaskEdit), Wide(fields.mask));
  SetControlText(Control(kSpeedCombo), Wide(fields.baudRate));
  SendMessageW(Control(kDataBitsCombo), CB_SETCURSEL, static_cast<WPARAM>(fields.framing.dataBitsIndex), 0);
  SendMessageW(Control(kStopBitsCombo), CB_SETCURSEL, static_cast<WPARAM>(fields.framing.stopBitsIndex), 0);
  SendMessageW(Control(kParityCombo), CB_SETCURSEL, static_cast<WPARAM>(fields.framing.parityIndex), 0);
}

void ConverterSearchWindow::FocusAddress() { SetFocus(Control(kAddressEdit)); }

void ConverterSearchWindow::ProcessPendingEvents() { ProcessPendingMessages(); }

void ConverterSearchWindow::CloseWithoutResult() { Finish(IDCANCEL); }

}  // namespace admin::win32
