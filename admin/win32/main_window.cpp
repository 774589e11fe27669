// The main window's life (creation, showing, the tray icon, the update message, closing)
// and how it shows the model's state.
#include "admin/win32/main_window.h"

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <utility>

#include "admin/core/tool_config.h"
#include "admin/core/update_message.h"
#include "admin/win32/control_ids.h"
#include "admin/win32/converter_search_window.h"
#include "admin/win32/firmware_window.h"
#include "admin/win32/message_loop.h"
#include "admin/win32/wide_text.h"

namespace admin::win32 {

COLORREF LogColorValue(LogColor color) {
  switch (color) {
    case LogColor::Grey: return RGB(128, 128, 128);
    case LogColor::Green: return RGB(0, 128, 0);
    case LogColor::Red: return RGB(255, 0, 0);
  }
  return RGB(0, 0, 0);
}

MainWindow::MainWindow(MainWindowOptions options)
    : options_(std::move(options)),
      windowFont_(DesignFont({L"Tahoma", L"DejaVu Sans"}, 8)),
      listFont_(DesignFont({L"Arial", L"Liberation Sans", L"DejaVu Sans", L"Tahoma"}, 12, true)),
      hintFont_(DesignFont({L"Arial", L"Liberation Sans", L"DejaVu Sans", L"Tahoma"}, 10, true)),
      logFont_(DesignFont({L"Courier New", L"Liberation Mono", L"DejaVu Sans Mono", L"Courier"}, 10)),
      linkFont_(DesignFont({L"Tahoma", L"DejaVu Sans"}, 8, false, true)),
      passwordDialog_(std::make_unique<PasswordDialog>(windowFont_.Get())),
      model_(MainWindowSetup{options_.settingsPath, options_.driver, {}}, *this, boxes_, clock_, *passwordDialog_) {
  if (!options_.quit) options_.quit = [] { PostQuitMessage(0); };
  // Centred on the screen at its minimum size until it is maximised.
  const SIZE size = MinimumSize();
  const RECT work = WorkArea();
  Create(L"VorlanCDMainWindow", Wide(kDesignCaption), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
         WS_EX_CONTROLPARENT | WS_EX_APPWINDOW, work.left + (work.right - work.left - size.cx) / 2,
         work.top + (work.bottom - work.top - size.cy) / 2, size.cx, size.cy, nullptr);
  boxes_.SetOwner(Handle());
  // While the password is asked at the first showing, the window waits.
  passwordDialog_->SetBlockedWindow(Handle());
  SendMessageW(Handle(), WM_SETFONT, windowFont_.Param(), FALSE);
  CreateControls();
  // FormCreate: the tray icon, the records, the settings; then the registered message and
  // the filter that takes it from the queue.
  tray_.Add(Handle(), LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kApplicationIconId)));
  model_.Create();
  std::string error;
  if (updateMessage_.Open(kUpdateMessageName, error)) {
    SetAfterMessage([this] { ReadUpdateMessages(); });
  }
  Layout();
}

MainWindow::~MainWindow() {
  SetAfterMessage(nullptr);
  tray_.Remove();
  if (toolPictures_ != nullptr) ImageList_Destroy(toolPictures_);
  if (searchIcon_ != nullptr) DestroyIcon(searchIcon_);
}

void MainWindow::ReadUpdateMessages() {
  for (const platform::NotifyMessage& m : updateMessage_.ReadPending())
    model_.UpdateMessageReceived(m.wParam, m.lParam);
}

void MainWindow::ShowAndActivate() {
  // A press on the tray icon while the password is being asked: the dialog stays in front,
  // and the window comes up once, when the entry was right.
  if (showingSteps_) return;
  // The showing steps belong to hidden -> shown only: a window restored from minimised is
  // still visible and must not reload the records over unsaved edits. They run before the
  // window is mapped, so that nothing of the settings is on the screen before the password.
  if (!IsWindowVisible(Handle())) {
    showingSteps_ = true;
    model_.Shown();
    showingSteps_ = false;
    if (model_.EndRequested()) return;
    ShowWindow(Handle(), SW_SHOWMAXIMIZED);
  } else if (IsIconic(Handle())) {
    ShowWindow(Handle(), SW_RESTORE);
  }
  SetForegroundWindow(Handle());
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      const SIZE size = MinimumSize();
      info->ptMinTrackSize = {size.cx, size.cy};
      return 0;
    }
    case WM_COMMAND:
      Command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_NOTIFY:
      return Notify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_CTLCOLORSTATIC:
      return ControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_SETCURSOR:
      // The link under the log has the hand.
      if (reinterpret_cast<HWND>(wParam) == Control(kClearLogLabel)) {
        SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32649)));
        return TRUE;
      }
      break;
    case kTrayIconMessage:
      // The left button shows the window; every other press of the icon is ignored.
      if (lParam == WM_LBUTTONDOWN) ShowAndActivate();
      return 0;
    case WM_CLOSE:
      // "Закрыть" and the close box alike.
      if (model_.CloseRequested()) DestroyWindow(Handle());
      return 0;
    case WM_DESTROY:
      tray_.Remove();
      if (!ended_) {
        ended_ = true;
        options_.quit();
      }
      return 0;
    default:
      break;
  }
  return Default(message, wParam, lParam);
}

SIZE MainWindow::MinimumSize() {
  // 800 x 600, but never more than the work area: on a screen of 800 x 600 with a task bar a
  // larger window would reach under the bar, its bottom bar and status bar out of reach.
  const RECT work = WorkArea();
  return {std::min<LONG>(kMainWindowMinimumWidth, work.right - work.left),
          std::min<LONG>(kMainWindowMinimumHeight, work.bottom - work.top)};
}

LRESULT MainWindow::ControlColour(HDC dc, HWND control) {
  const int id = GetDlgCtrlID(control);
  if (id == kClearLogLabel) {
    SetTextColor(dc, RGB(0, 0, 255));
  } else if (id == kSelectionHint) {
    SetTextColor(dc, model_.PagesShown() ? GetSysColor(COLOR_WINDOWTEXT) : RGB(255, 0, 0));
  } else {
    return 0;  // the window's face
  }
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

int MainWindow::DisplayListSelection() const {
  return static_cast<int>(SendMessageW(Control(kDisplayList), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void MainWindow::ShowRows() {
  HWND list = Control(kDisplayList);
  updatingControls_ = true;
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  for (int row = 0; row < model_.Displays().Rows(); ++row) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<wchar_t*>(L"");
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    ShowRow(row);
  }
  if (model_.SelectedRow() >= 0) SelectListRow(list, model_.SelectedRow());
  updatingControls_ = false;
}

void MainWindow::ShowRow(int row) {
  HWND list = Control(kDisplayList);
  const std::wstring number = Wide(model_.Displays().RowNumberText(row));
  const std::wstring caption = Wide(kRowCaption);
  LVITEMW item{};
  item.iSubItem = 0;
  item.pszText = const_cast<wchar_t*>(number.c_str());
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  item.iSubItem = 1;
  item.pszText = const_cast<wchar_t*>(caption.c_str());
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void MainWindow::ShowSelection() {
  HWND list = Control(kDisplayList);
  const bool previous = updatingControls_;
  updatingControls_ = true;
  if (DisplayListSelection() != model_.SelectedRow()) SelectListRow(list, model_.SelectedRow());
  updatingControls_ = previous;
  SetControlText(Control(kSelectionHint), Wide(model_.HintText()));
  ShowPage(page_);
}

void MainWindow::ShowEditor() {
  const EditorFields& f = model_.Editor();
  SetControlText(Control(kNumberEdit), Wide(f.numText));
  SendMessageW(Control(kModelCombo), CB_SETCURSEL, static_cast<WPARAM>(f.modelIndex), 0);
  SetControlText(Control(kSerialPortCombo), Wide(f.comPortName));
  SetControlText(Control(kHostEdit), Wide(f.host));
  SetControlText(Control(kBaudRateCombo), Wide(f.baudRateText));
  SetControlText(Control(kTcpPortCombo), Wide(f.tcpPortText));
  SendMessageW(Control(kKeepConnectionCheck), BM_SETCHECK, f.keepConnection ? BST_CHECKED : BST_UNCHECKED, 0);
  SendMessageW(Control(kWrapByLinesRadio), BM_SETCHECK, f.wrapByLines ? BST_CHECKED : BST_UNCHECKED, 0);
  SendMessageW(Control(kWrapByCharactersRadio), BM_SETCHECK, f.wrapByLines ? BST_UNCHECKED : BST_CHECKED, 0);
}

void MainWindow::ShowConnectionKind() {
  const bool serial = model_.SerialFieldsEnabled();
  SendMessageW(Control(kSerialPortRadio), BM_SETCHECK, serial ? BST_CHECKED : BST_UNCHECKED, 0);
  SendMessageW(Control(kEthernetRadio), BM_SETCHECK, serial ? BST_UNCHECKED : BST_CHECKED, 0);
  // A disabled field shows the button face, an enabled one the window background.
  for (int id : {kSerialPortCombo, kBaudRateCombo}) EnableWindow(Control(id), serial);
  for (int id : {kHostEdit, kHostSearchButton, kTcpPortCombo}) EnableWindow(Control(id), !serial);
}

void MainWindow::ShowCaption() {
  SendMessageW(Control(kStatusBar), SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(Wide(model_.VersionText()).c_str()));
  SetWindowTextW(Handle(), Wide(model_.Caption()).c_str());
}

void MainWindow::LogCleared() { SetWindowTextW(Control(kMessageLog), L""); }

void MainWindow::LogAppended(const LogEntry& entry) {
  HWND log = Control(kMessageLog);
  SendMessageW(log, WM_VSCROLL, SB_BOTTOM, 0);
  GETTEXTLENGTHEX length{GTL_NUMCHARS, 1200};
  const bool empty = SendMessageW(log, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0) == 0;
  SendMessageW(log, EM_SETSEL, static_cast<WPARAM>(-1), -1);
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  format.dwMask = CFM_COLOR;
  format.crTextColor = LogColorValue(entry.color);
  SendMessageW(log, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  // Every entry is a paragraph of its own; its line breaks start further ones in its colour.
  std::wstring text = empty ? L"" : L"\r";
  const std::wstring wide = Wide(entry.text);
  for (size_t i = 0; i < wide.size(); ++i) {
    if (wide[i] == L'\r' && i + 1 < wide.size() && wide[i + 1] == L'\n') continue;
    text += wide[i] == L'\n' ? L'\r' : wide[i];
  }
  SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(log, WM_VSCROLL, SB_BOTTOM, 0);
}

void MainWindow::ShowFirstPage() {
  SendMessageW(Control(kPages), TCM_SETCURSEL, 0, 0);
  ShowPage(0);
}

void MainWindow::FocusDisplayList() { SetFocus(Control(kDisplayList)); }

std::optional<std::string> MainWindow::RunConverterSearch() {
  ToolConfig config = options_.toolConfigPath.empty() ? ToolConfig::LoadBesideProgram()
                                                      : ToolConfig::Load(options_.toolConfigPath);
  // A new window for every search, gone again however it was closed.
  ConverterSearchWindow search(Handle(), std::move(config));
  if (search.RunModal() != IDOK) return std::nullopt;
  return search.AddressText();
}

void MainWindow::RunFirmwareWindow() {
  FirmwareWindowSetup setup;
  // Read when an upload starts, not when the window opens.
  setup.connectionFields = [this] { return model_.ConnectionFields(); };
  setup.toolConfigPath = options_.toolConfigPath;  // the key of encoded files
  FirmwareWindow window(Handle(), std::move(setup));
  window.RunModal();
}  // destroyed when it closes

void MainWindow::EndProgram() {
  ShowWindow(Handle(), SW_HIDE);
  tray_.Remove();
  if (!ended_) {
    ended_ = true;
    options_.quit();
  }
}

}  // namespace admin::win32
