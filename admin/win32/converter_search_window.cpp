#include <winsock2.h>

#include "admin/win32/converter_search_window.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "admin/core/converter_search_layout.h"
#include "admin/core/window_texts.h"
#include "admin/win32/control_ids.h"
#include "admin/win32/message_loop.h"
#include "admin/win32/wide_text.h"

namespace admin::win32 {

namespace {

constexpr UINT kDatagramsWaiting = WM_APP + 1;
constexpr UINT kShownSteps = WM_APP + 2;
constexpr UINT_PTR kResearchTimerId = 1;
constexpr const ConverterSearchLayout& kLayout = kConverterSearchLayout;
constexpr const ConverterSearchTexts& kTexts = kConverterSearchTexts;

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

// A control at its designed place, `down` pixels lower.
void PlaceDesigned(HWND control, const ControlRect& place, int down = 0) {
  Place(control, place.left, place.top + down, place.width, place.height);
}

// A combo box's window holds its drop-down list: the designed place with the list's height.
void PlaceCombo(HWND combo, const ControlRect& place) {
  Place(combo, place.left, place.top, place.width, kComboListHeight);
}

// An autosized label at its designed place.
void PlaceLabel(HWND label, const ControlOrigin& place, int down = 0) {
  const SIZE size = TextSize(label, ControlText(label));
  Place(label, place.left, place.top + down, size.cx + 2, size.cy);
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
  CreateControl(w, kFoundLabel, L"STATIC", Wide(kTexts.foundLabel), SS_LEFT);
  HWND list = CreateControl(w, kDeviceList, WC_LISTVIEWW, L"",
                            WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                            WS_EX_CLIENTEDGE);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT,
               LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  const std::wstring columns[] = {Wide(kTexts.macColumn), Wide(kTexts.addressColumn), Wide(kTexts.maskColumn)};
  for (int i = 0; i < 3; ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<wchar_t*>(columns[i].c_str());
    column.cx = kLayout.deviceListColumnWidth;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
  }
  CreateControl(w, kClearResultsButton, L"BUTTON", Wide(kTexts.clearResultsButton), WS_TABSTOP | BS_PUSHBUTTON);
  CreateControl(w, kSearchHintLabel, L"STATIC", LabelText(kSearchHint), SS_LEFT | SS_NOPREFIX);

  CreateControl(w, kParametersLabel, L"STATIC", Wide(kTexts.parametersLabel), SS_LEFT);
  CreateControl(w, kAddressLabel, L"STATIC", Wide(kTexts.addressLabel), SS_LEFT);
  CreateControl(w, kAddressEdit, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
  CreateControl(w, kMaskLabel, L"STATIC", Wide(kTexts.maskLabel), SS_RIGHT);
  CreateControl(w, kMaskEdit, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
  CreateControl(w, kSpeedLabel, L"STATIC", Wide(kTexts.speedLabel), SS_LEFT);
  HWND speed = CreateControl(w, kSpeedCombo, L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL);
  AddItems(speed, kConverterBaudRateItems);
  // The limit is on typing only: a speed filled in from a report stays whole.
  SendMessageW(speed, CB_LIMITTEXT, kMostTypedComboCharacters, 0);
  SetControlText(speed, Wide(kInitialConverterBaudRate));
  CreateControl(w, kFramingLabel, L"STATIC", Wide(kTexts.framingLabel), SS_LEFT);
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
  CreateControl(w, kApplyButton, L"BUTTON", Wide(kTexts.applyButton), WS_TABSTOP | BS_PUSHBUTTON);

  CreateControl(w, kSeparator, L"STATIC", L"", SS_ETCHEDHORZ);
  CreateControl(w, kOwnAddressesLabel, L"STATIC", Wide(kTexts.ownAddressesLabel), SS_LEFT);
  CreateControl(w, kOwnAddressesMemo, L"EDIT", L"", WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                WS_EX_CLIENTEDGE);
  CreateControl(w, kAddressHintLabel, L"STATIC", LabelText(kAddressHint), SS_LEFT | SS_NOPREFIX);
  CreateControl(w, kSearchBottomPanel, L"STATIC", L"", SS_ETCHEDHORZ);
  CreateControl(w, kSearchOkButton, L"BUTTON", Wide(kTexts.okButton), WS_TABSTOP | BS_PUSHBUTTON);
  CreateControl(w, IDCANCEL, L"BUTTON", Wide(kTexts.cancelButton), WS_TABSTOP | BS_PUSHBUTTON);
}

void ConverterSearchWindow::PlaceControls() {
  PlaceDesigned(Control(kSearchButton), kLayout.searchButton);
  PlaceLabel(Control(kFoundLabel), kLayout.foundLabel);
  PlaceDesigned(Control(kDeviceList), kLayout.deviceList);
  PlaceDesigned(Control(kClearResultsButton), kLayout.clearResultsButton);
  // Where the hint needs more lines than designed, everything below it moves down.
  const ControlRect& hint = kLayout.searchHint;
  const int hintHeight = std::max(hint.height, WrappedHeight(Control(kSearchHintLabel), hint.width));
  const int growth = hintHeight - hint.height;
  Place(Control(kSearchHintLabel), hint.left, hint.top, hint.width, hintHeight);

  PlaceLabel(Control(kParametersLabel), kLayout.parametersLabel);
  PlaceLabel(Control(kAddressLabel), kLayout.addressLabel);
  PlaceDesigned(Control(kAddressEdit), kLayout.addressEdit);
  // Right-aligned: it ends where it was designed to end, before its field.
  HWND mask = Control(kMaskLabel);
  PlaceLabel(mask, kLayout.maskLabel);
  RECT maskRect{};
  GetWindowRect(mask, &maskRect);
  const int maskWidth = maskRect.right - maskRect.left;
  const int maskLeft = std::min(kLayout.maskLabel.left, kLayout.maskEdit.left - kLayout.labelGap - maskWidth);
  Place(mask, maskLeft, kLayout.maskLabel.top, maskWidth, maskRect.bottom - maskRect.top);
  PlaceDesigned(Control(kMaskEdit), kLayout.maskEdit);
  PlaceLabel(Control(kSpeedLabel), kLayout.speedLabel);
  PlaceCombo(Control(kSpeedCombo), kLayout.speedCombo);
  PlaceLabel(Control(kFramingLabel), kLayout.framingLabel);
  PlaceCombo(Control(kParityCombo), kLayout.parityCombo);
  PlaceCombo(Control(kDataBitsCombo), kLayout.dataBitsCombo);
  PlaceCombo(Control(kStopBitsCombo), kLayout.stopBitsCombo);
  PlaceDesigned(Control(kApplyButton), kLayout.applyButton);

  PlaceDesigned(Control(kSeparator), kLayout.separator, growth);
  PlaceLabel(Control(kOwnAddressesLabel), kLayout.ownAddressesLabel, growth);
  PlaceDesigned(Control(kOwnAddressesMemo), kLayout.ownAddressesMemo, growth);
  const ControlRect& addressHint = kLayout.addressHint;
  const int addressHintHeight =
      std::max(addressHint.height, WrappedHeight(Control(kAddressHintLabel), addressHint.width));
  Place(Control(kAddressHintLabel), addressHint.left, addressHint.top + growth, addressHint.width, addressHintHeight);

  const int height = std::max(kLayout.clientHeight + growth, addressHint.top + growth + addressHintHeight +
                                                                 kLayout.panelGap + kLayout.bottomPanelHeight);
  // The bottom panel is its top edge; its buttons lie below it.
  const int panelTop = height - kLayout.bottomPanelHeight;
  Place(Control(kSearchBottomPanel), 0, panelTop, kLayout.clientWidth, 2);
  PlaceDesigned(Control(kSearchOkButton), kLayout.okButton, panelTop);
  PlaceDesigned(Control(IDCANCEL), kLayout.cancelButton, panelTop);
  const SIZE outer = OuterSize(Handle(), kLayout.clientWidth, height);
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
