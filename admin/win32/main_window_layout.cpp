// The main window's controls and their arrangement. Every control is a child of the window
// itself, so that its notifications come here and its identifier finds it; the pages of the
// page control are the controls shown while their tab is chosen.
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include <algorithm>

#include "admin/core/window_texts.h"
#include "admin/win32/control_ids.h"
#include "admin/win32/main_window.h"
#include "admin/win32/wide_text.h"

namespace admin::win32 {

namespace {

constexpr const MainWindowTexts& kTexts = kMainWindowTexts;

// Rows are packed close: on a screen of 800 x 600 with a task bar the message log must
// still show some lines under everything above it.
constexpr int kMargin = 8;
constexpr int kGap = 6;         // between controls side by side
constexpr int kRowGap = 4;      // between rows
constexpr int kButtonHeight = 25;
constexpr int kTestButtonHeight = 23;
constexpr int kFieldHeight = 21;
constexpr int kCheckHeight = 19;
constexpr int kBottomBarHeight = 35;
constexpr int kHintHeight = 26;
constexpr int kGroupCaptionHeight = 16;  // a group frame's caption above its first row
constexpr int kLabelHeight = 14;

// The three lines of the test text at start.
std::wstring InitialTestText() {
  std::wstring text;
  for (const char* line : kInitialTestLines) text += (text.empty() ? L"" : L"\r\n") + Wide(line);
  return text;
}

// A group frame lies over the page control, which leaves the frame's area to it: the frame
// fills its inside with the window's face before it draws itself.
LRESULT CALLBACK GroupFrameProcedure(HWND frame, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (message == WM_ERASEBKGND) {
    RECT client{};
    GetClientRect(frame, &client);
    FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
    return 1;
  }
  if (message == WM_PAINT) {
    // The frame's own painting does not erase; its inside is filled first.
    RECT update{};
    if (GetUpdateRect(frame, &update, FALSE)) {
      HDC dc = GetDC(frame);
      FillRect(dc, &update, GetSysColorBrush(COLOR_BTNFACE));
      ReleaseDC(frame, dc);
    }
  }
  return DefSubclassProc(frame, message, wParam, lParam);
}

bool OnFirstPage(int id) { return id >= kNumberLabel && id <= kClearLogLabel; }
bool OnSecondPage(int id) { return id == kLoadFirmwareButton; }

// The width of a text in the control's font, with room around it.
int TextWidth(HWND control, const std::wstring& text, int padding) { return TextSize(control, text).cx + padding; }

int ControlTextWidth(HWND control, int padding) { return TextWidth(control, ControlText(control), padding); }

template <size_t N>
void AddItems(HWND combo, const char* const (&items)[N]) {
  for (const char* item : items) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
}

}  // namespace

void MainWindow::CreateControls() {
  HWND w = Handle();
  const HINSTANCE instance = GetModuleHandleW(nullptr);

  // The tool bar with "Добавить" and "Удалить", each with its picture and caption.
  HWND toolBar = CreateControl(w, kDisplayToolBar, TOOLBARCLASSNAMEW, L"",
                               TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER);
  SendMessageW(toolBar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  toolPictures_ = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 0);
  for (int picture : {kAddPictureId, kRemovePictureId}) {
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(instance, MAKEINTRESOURCEW(picture), IMAGE_BITMAP, 0, 0, 0));
    ImageList_AddMasked(toolPictures_, bitmap, RGB(255, 0, 255));
    DeleteObject(bitmap);
  }
  SendMessageW(toolBar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(toolPictures_));
  static const std::wstring kToolCaptions[] = {Wide(kTexts.addDisplayButton), Wide(kTexts.removeDisplayButton)};
  TBBUTTON buttons[2] = {};
  for (int i = 0; i < 2; ++i) {
    buttons[i].iBitmap = i;
    buttons[i].idCommand = i == 0 ? kAddDisplayButton : kRemoveDisplayButton;
    buttons[i].fsState = TBSTATE_ENABLED;
    buttons[i].fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE;
    buttons[i].iString = reinterpret_cast<INT_PTR>(kToolCaptions[i].c_str());
  }
  SendMessageW(toolBar, TB_ADDBUTTONSW, 2, reinterpret_cast<LPARAM>(buttons));

  // The display list: report style, grid lines, whole rows, read-only, no sorting.
  HWND list = CreateControl(w, kDisplayList, WC_LISTVIEWW, L"",
                            WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                            WS_EX_CLIENTEDGE);
  SendMessageW(list, WM_SETFONT, listFont_.Param(), FALSE);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT,
               LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  // The header keeps the window's font.
  SendMessageW(reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)), WM_SETFONT, windowFont_.Param(), FALSE);
  const std::pair<std::wstring, int> columns[] = {{Wide(kTexts.numberColumn), kNumberColumnWidth},
                                                  {Wide(kTexts.displayColumn), kDisplayColumnWidth}};
  for (int i = 0; i < 2; ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<wchar_t*>(columns[i].first.c_str());
    column.cx = columns[i].second;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
  }

  // The header strip above the pages and the page control.
  HWND hint = CreateControl(w, kSelectionHint, L"STATIC", L"", SS_CENTER | SS_CENTERIMAGE, WS_EX_STATICEDGE);
  SendMessageW(hint, WM_SETFONT, hintFont_.Param(), FALSE);
  HWND pages = CreateControl(w, kPages, WC_TABCONTROLW, L"", WS_CLIPSIBLINGS | WS_TABSTOP);
  const std::wstring tabs[] = {Wide(kTexts.editorTab), Wide(kTexts.serviceTab)};
  for (int i = 0; i < 2; ++i) {
    TCITEMW tab{};
    tab.mask = TCIF_TEXT;
    tab.pszText = const_cast<wchar_t*>(tabs[i].c_str());
    SendMessageW(pages, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tab));
  }

  CreateEditorControls();
  CreateTestControls();
  CreateControl(w, kLoadFirmwareButton, L"BUTTON", Wide(kTexts.loadFirmwareButton), WS_TABSTOP | BS_PUSHBUTTON);

  // The bottom bar and the status bar with three panels.
  CreateControl(w, kPasswordButton, L"BUTTON", Wide(kTexts.passwordButton), WS_TABSTOP | BS_PUSHBUTTON);
  CreateControl(w, kCloseButton, L"BUTTON", Wide(kTexts.closeButton), WS_TABSTOP | BS_PUSHBUTTON);
  CreateControl(w, kSaveButton, L"BUTTON", Wide(kTexts.saveButton), WS_TABSTOP | BS_PUSHBUTTON);
  HWND status = CreateControl(w, kStatusBar, STATUSCLASSNAMEW, L"", SBARS_SIZEGRIP);
  // A part is given by its right edge.
  int edges[3] = {};
  for (int i = 0, edge = 0; i < 3; ++i) edges[i] = edge += kStatusPanelWidths[i];
  SendMessageW(status, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges));
  SendMessageW(status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(Wide(model_.VersionText()).c_str()));

  // The page control and the group frames lie under the controls they hold.
  for (int id : {kTestGroup, kConnectionGroup, kPages})
    SetWindowPos(Control(id), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  for (int id : {kTestGroup, kConnectionGroup}) SetWindowSubclass(Control(id), GroupFrameProcedure, 1, 0);
}

void MainWindow::CreateEditorControls() {
  HWND w = Handle();
  CreateControl(w, kNumberLabel, L"STATIC", Wide(kTexts.numberLabel), SS_LEFT);
  HWND number = CreateControl(w, kNumberEdit, L"EDIT", L"", WS_TABSTOP | ES_NUMBER | ES_CENTER | ES_AUTOHSCROLL,
                              WS_EX_CLIENTEDGE);
  SendMessageW(number, EM_LIMITTEXT, kMostTypedNumberDigits, 0);
  CreateControl(w, kModelLabel, L"STATIC", Wide(kTexts.modelLabel), SS_LEFT);
  HWND models = CreateControl(w, kModelCombo, L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST);
  AddItems(models, kDisplayModels);
  SendMessageW(models, CB_SETMINVISIBLE, 25, 0);
  CreateControl(w, kWrappingLabel, L"STATIC", Wide(kTexts.wrappingLabel), SS_LEFT | WS_DISABLED);
  CreateControl(w, kWrapByCharactersRadio, L"BUTTON", Wide(kTexts.wrapByCharactersRadio),
                BS_RADIOBUTTON | WS_DISABLED);
  CreateControl(w, kWrapByLinesRadio, L"BUTTON", Wide(kTexts.wrapByLinesRadio), BS_RADIOBUTTON | WS_DISABLED);

  CreateControl(w, kConnectionGroup, L"BUTTON", Wide(kTexts.connectionGroup), BS_GROUPBOX | WS_CLIPSIBLINGS);
  CreateControl(w, kSerialPortRadio, L"BUTTON", Wide(kTexts.serialPortRadio), WS_TABSTOP | BS_RADIOBUTTON);
  HWND ports = CreateControl(w, kSerialPortCombo, L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL);
  (void)ports;
  CreateControl(w, kBaudRateLabel, L"STATIC", Wide(kTexts.baudRateLabel), SS_RIGHT);
  HWND baud = CreateControl(w, kBaudRateCombo, L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL);
  AddItems(baud, kBaudRateItems);
  SendMessageW(baud, CB_LIMITTEXT, kMostTypedFieldCharacters, 0);
  CreateControl(w, kEthernetRadio, L"BUTTON", Wide(kTexts.ethernetRadio), WS_TABSTOP | BS_RADIOBUTTON);
  CreateControl(w, kHostEdit, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
  // The button at the host field's right end: the converter search.
  HWND search = CreateControl(w, kHostSearchButton, L"BUTTON", L"", WS_TABSTOP | BS_PUSHBUTTON | BS_ICON);
  searchIcon_ = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kSearchIconId), IMAGE_ICON,
                                              16, 16, 0));
  SendMessageW(search, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(searchIcon_));
  CreateControl(w, kTcpPortLabel, L"STATIC", Wide(kTexts.tcpPortLabel), SS_RIGHT);
  HWND tcpPort = CreateControl(w, kTcpPortCombo, L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL);
  AddItems(tcpPort, kTcpPortItems);
  SendMessageW(tcpPort, CB_LIMITTEXT, kMostTypedFieldCharacters, 0);
  CreateControl(w, kKeepConnectionCheck, L"BUTTON", Wide(kTexts.keepConnectionCheck), WS_TABSTOP | BS_AUTOCHECKBOX);
}

void MainWindow::CreateTestControls() {
  HWND w = Handle();
  CreateControl(w, kTestGroup, L"BUTTON", Wide(kTexts.testGroup), BS_GROUPBOX | WS_CLIPSIBLINGS);
  CreateControl(w, kTestTextLabel, L"STATIC", Wide(kTexts.testTextLabel), SS_LEFT);
  CreateControl(w, kTestTextEdit, L"EDIT", InitialTestText(),
                WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                WS_EX_CLIENTEDGE);
  CreateControl(w, kSendTextButton, L"BUTTON", Wide(kTexts.sendTextButton), WS_TABSTOP | BS_PUSHBUTTON);
  CreateControl(w, kSendTimeButton, L"BUTTON", Wide(kTexts.sendTimeButton), WS_TABSTOP | BS_PUSHBUTTON);
  CreateControl(w, kSetupHintButton, L"BUTTON", Wide(kTexts.setupHintButton), WS_TABSTOP | BS_PUSHBUTTON);
  // Nothing enables it; it has no action.
  CreateControl(w, kSourceCodeButton, L"BUTTON", Wide(kTexts.sourceCodeButton), BS_PUSHBUTTON | WS_DISABLED);

  // The message log: read-only rich text, vertical scroll bar, Courier New 10 pt, Cyrillic.
  const wchar_t* richEditClass = GetModuleHandleW(L"msftedit.dll") != nullptr ? L"RICHEDIT50W" : L"RichEdit20W";
  HWND log = CreateControl(w, kMessageLog, richEditClass, L"",
                           WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, WS_EX_CLIENTEDGE);
  SendMessageW(log, WM_SETFONT, logFont_.Param(), FALSE);
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  format.dwMask = CFM_CHARSET;
  format.bCharSet = RUSSIAN_CHARSET;
  SendMessageW(log, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));

  // The link-styled label under the log.
  HWND link = CreateControl(w, kClearLogLabel, L"STATIC", Wide(kTexts.clearLogLabel), SS_LEFT | SS_NOTIFY);
  SendMessageW(link, WM_SETFONT, linkFont_.Param(), FALSE);
}

void MainWindow::Layout() {
  if (Control(kStatusBar) == nullptr) return;
  RECT client{};
  GetClientRect(Handle(), &client);
  HWND status = Control(kStatusBar);
  SendMessageW(status, WM_SIZE, 0, 0);
  RECT statusRect{};
  GetWindowRect(status, &statusRect);
  const int bottom = client.bottom - (statusRect.bottom - statusRect.top);

  // The bottom bar: the password button on the left, "Закрыть" and "Сохранить" on the right.
  const int barTop = bottom - kBottomBarHeight + (kBottomBarHeight - kButtonHeight) / 2;
  HWND password = Control(kPasswordButton);
  Place(password, kMargin, barTop, ControlTextWidth(password, 24), kButtonHeight);
  const int saveWidth = std::max(90, ControlTextWidth(Control(kSaveButton), 24));
  const int closeWidth = std::max(90, ControlTextWidth(Control(kCloseButton), 24));
  Place(Control(kSaveButton), client.right - kMargin - saveWidth, barTop, saveWidth, kButtonHeight);
  Place(Control(kCloseButton), client.right - kMargin - saveWidth - kGap - closeWidth, barTop, closeWidth, kButtonHeight);
  const int areaBottom = bottom - kBottomBarHeight;

  // The left column: the tool bar over the display list.
  HWND toolBar = Control(kDisplayToolBar);
  const DWORD buttonSize = static_cast<DWORD>(SendMessageW(toolBar, TB_GETBUTTONSIZE, 0, 0));
  const int toolBarHeight = HIWORD(buttonSize) + 4;
  Place(toolBar, 0, 0, kLeftColumnWidth, toolBarHeight);
  Place(Control(kDisplayList), 0, toolBarHeight, kLeftColumnWidth, std::max(0, areaBottom - toolBarHeight));

  // The right area: the header strip over the page control.
  const int left = kLeftColumnWidth + kGap;
  const int right = client.right - kGap;
  Place(Control(kSelectionHint), left, kRowGap, right - left, kHintHeight);
  const int pagesTop = kRowGap + kHintHeight + kRowGap;
  HWND pages = Control(kPages);
  Place(pages, left, pagesTop, right - left, std::max(0, areaBottom - pagesTop));
  RECT page{left, pagesTop, right, std::max(pagesTop, areaBottom)};
  SendMessageW(pages, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
  LayoutPages(page);
  // Every control draws itself again: a label that only shrank or moved keeps what it drew at
  // its old place otherwise (centred text cut off at the new edge, old pictures of moved
  // controls inside the group frames).
  RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void MainWindow::LayoutPages(const RECT& page) {
  int x = page.left + kMargin;
  int y = page.top + kMargin - 2;
  const int width = page.right - page.left - 2 * kMargin;

  // The record editor.
  const int labelWidth = std::max({ControlTextWidth(Control(kNumberLabel), 8), ControlTextWidth(Control(kModelLabel), 8),
                                   ControlTextWidth(Control(kWrappingLabel), 8)});
  const int fieldLeft = x + labelWidth;
  Place(Control(kNumberLabel), x, y + 3, labelWidth, kLabelHeight);
  Place(Control(kNumberEdit), fieldLeft, y, 60, kFieldHeight);
  y += kFieldHeight + kRowGap;
  Place(Control(kModelLabel), x, y + 3, labelWidth, kLabelHeight);
  const int modelWidth = std::min(std::max(300, ControlTextWidth(Control(kModelCombo), 40)), width - labelWidth);
  Place(Control(kModelCombo), fieldLeft, y, modelWidth, kComboListHeight);
  y += kFieldHeight + kRowGap;
  Place(Control(kWrappingLabel), x, y + 2, labelWidth, kLabelHeight);
  const int wrapCharsWidth = ControlTextWidth(Control(kWrapByCharactersRadio), 24);
  const int wrapLinesWidth = ControlTextWidth(Control(kWrapByLinesRadio), 24);
  Place(Control(kWrapByCharactersRadio), fieldLeft, y, wrapCharsWidth, kCheckHeight);
  // Beside the first where the page is wide enough, else under it.
  if (fieldLeft + wrapCharsWidth + kGap + wrapLinesWidth <= x + width) {
    Place(Control(kWrapByLinesRadio), fieldLeft + wrapCharsWidth + kGap, y, wrapLinesWidth, kCheckHeight);
  } else {
    y += kCheckHeight;
    Place(Control(kWrapByLinesRadio), fieldLeft, y, wrapLinesWidth, kCheckHeight);
  }
  y += kCheckHeight + kRowGap;

  // "Параметры подключения": the name fields take what the row leaves them, up to 180.
  const int groupTop = y;
  const int radioWidth = std::max(ControlTextWidth(Control(kSerialPortRadio), 24), ControlTextWidth(Control(kEthernetRadio), 24));
  const int rowLeft = x + kMargin;
  const int fieldX = rowLeft + radioWidth + kGap;
  const int speedLabelWidth = std::max(ControlTextWidth(Control(kBaudRateLabel), 4), ControlTextWidth(Control(kTcpPortLabel), 4));
  const int numberWidth = 90;
  const int fixed = radioWidth + kGap + 26 + kGap + speedLabelWidth + kGap + numberWidth + 2 * kMargin;
  const int nameWidth = std::clamp(width - fixed, 80, 180);
  const int speedLabelX = fieldX + nameWidth + 26 + kGap;
  const int numberX = speedLabelX + speedLabelWidth + kGap;
  int row = groupTop + kGroupCaptionHeight;
  Place(Control(kSerialPortRadio), rowLeft, row, radioWidth, kFieldHeight);
  Place(Control(kSerialPortCombo), fieldX, row, nameWidth + 26, kComboListHeight);
  Place(Control(kBaudRateLabel), speedLabelX, row + 3, speedLabelWidth, kLabelHeight);
  Place(Control(kBaudRateCombo), numberX, row, numberWidth, kComboListHeight);
  row += kFieldHeight + kRowGap;
  Place(Control(kEthernetRadio), rowLeft, row, radioWidth, kFieldHeight);
  Place(Control(kHostEdit), fieldX, row, nameWidth, kFieldHeight + 1);
  Place(Control(kHostSearchButton), fieldX + nameWidth + 2, row, 24, kFieldHeight + 1);
  Place(Control(kTcpPortLabel), speedLabelX, row + 3, speedLabelWidth, kLabelHeight);
  Place(Control(kTcpPortCombo), numberX, row, numberWidth, kComboListHeight);
  row += kFieldHeight + 1 + kRowGap;
  Place(Control(kKeepConnectionCheck), rowLeft, row, ControlTextWidth(Control(kKeepConnectionCheck), 24), kCheckHeight);
  row += kCheckHeight + kGap;
  Place(Control(kConnectionGroup), x, groupTop, width, row - groupTop);
  y = row + kRowGap;

  // "Тестирование связи": the text and the buttons, the log that grows with the window, the link.
  const int testTop = y;
  const int testBottom = page.bottom - kRowGap;
  Place(Control(kTestGroup), x, testTop, width, std::max(0, testBottom - testTop));
  const int inner = x + kMargin;
  const int innerWidth = width - 2 * kMargin;
  int buttonWidth = 0;
  for (int id : {kSendTextButton, kSendTimeButton, kSetupHintButton, kSourceCodeButton})
    buttonWidth = std::max(buttonWidth, ControlTextWidth(Control(id), 24));
  const int ty = testTop + kGroupCaptionHeight;
  Place(Control(kTestTextLabel), inner, ty, ControlTextWidth(Control(kTestTextLabel), 4), kLabelHeight);
  const int memoTop = ty + kLabelHeight + 1;
  constexpr int kButtonSpacing = 3;
  const int memoHeight = 4 * kTestButtonHeight + 3 * kButtonSpacing;
  Place(Control(kTestTextEdit), inner, memoTop, std::max(60, innerWidth - buttonWidth - kGap), memoHeight);
  int by = memoTop;
  for (int id : {kSendTextButton, kSendTimeButton, kSetupHintButton, kSourceCodeButton}) {
    Place(Control(id), inner + innerWidth - buttonWidth, by, buttonWidth, kTestButtonHeight);
    by += kTestButtonHeight + kButtonSpacing;
  }
  const int logTop = memoTop + memoHeight + kRowGap;
  const int linkHeight = kLabelHeight;
  const int logBottom = testBottom - kGap - linkHeight - 2;
  Place(Control(kMessageLog), inner, logTop, innerWidth, std::max(40, logBottom - logTop));
  Place(Control(kClearLogLabel), inner, std::max(logTop + 40, logBottom) + 2, ControlTextWidth(Control(kClearLogLabel), 4),
        linkHeight);

  // "Сервис".
  HWND firmware = Control(kLoadFirmwareButton);
  Place(firmware, page.left + kMargin, page.top + kMargin, ControlTextWidth(firmware, 24), kButtonHeight);
}

void MainWindow::ShowPage(int page) {
  page_ = page;
  const bool shown = model_.PagesShown();
  ShowWindow(Control(kPages), shown ? SW_SHOW : SW_HIDE);
  for (HWND child = GetWindow(Handle(), GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    const int id = GetDlgCtrlID(child);
    if (!OnFirstPage(id) && !OnSecondPage(id)) continue;
    const bool visible = shown && (OnFirstPage(id) ? page == 0 : page == 1);
    ShowWindow(child, visible ? SW_SHOW : SW_HIDE);
  }
}

}  // namespace admin::win32
