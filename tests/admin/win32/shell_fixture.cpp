#include "tests/admin/win32/shell_fixture.h"

#include <richedit.h>

#include <cstdio>
#include <cstdlib>

#include "admin/win32/message_loop.h"
#include "admin/win32/program.h"
#include "admin/win32/wide_text.h"
#include "driver/exports.h"

namespace shell_testing {

using admin::win32::Utf8;
using admin::win32::Wide;

ScriptedDialogs::ScriptedDialogs() { previous_ = admin::win32::SetDialogs(this); }
ScriptedDialogs::~ScriptedDialogs() {
  admin::win32::SetDialogs(previous_);
  EXPECT_TRUE(answers_.empty()) << answers_.size() << " prepared answers were not asked for";
}

void ScriptedDialogs::Button(int button) { answers_.push_back({Shown::Kind::Box, button, {}, {}}); }
void ScriptedDialogs::File(std::optional<std::wstring> path) { answers_.push_back({Shown::Kind::File, 0, path, {}}); }
void ScriptedDialogs::Window(std::function<void(ModalWindow&)> drive) {
  answers_.push_back({Shown::Kind::Window, 0, {}, std::move(drive)});
}

bool ScriptedDialogs::Next(Shown::Kind kind, Answer& answer) {
  if (answers_.empty() || answers_.front().kind != kind) {
    ADD_FAILURE() << "unexpected: " << Utf8(shown.back().title) << ": " << Utf8(shown.back().text);
    return false;
  }
  answer = std::move(answers_.front());
  answers_.pop_front();
  return true;
}

int ScriptedDialogs::ShowMessageBox(const admin::win32::MessageBoxRequest& request) {
  Shown s;
  s.kind = Shown::Kind::Box;
  s.title = request.title;
  s.text = request.text;
  s.type = request.type;
  shown.push_back(s);
  Answer answer;
  return Next(Shown::Kind::Box, answer) ? answer.button : IDCANCEL;
}

std::optional<std::wstring> ScriptedDialogs::ChooseFile(const admin::win32::FileOpenRequest& request) {
  Shown s;
  s.kind = Shown::Kind::File;
  s.filter = request.filter;
  s.flags = request.flags;
  shown.push_back(s);
  Answer answer;
  return Next(Shown::Kind::File, answer) ? answer.file : std::nullopt;
}

void ScriptedDialogs::RunModal(ModalWindow& window) {
  Shown s;
  s.kind = Shown::Kind::Window;
  s.window = window.Handle();
  s.title = admin::win32::ControlText(window.Handle());
  shown.push_back(s);
  Answer answer;
  if (Next(Shown::Kind::Window, answer)) answer.drive(window);
  if (!window.Finished()) {
    ADD_FAILURE() << "the modal window " << Utf8(s.title) << " was left open";
    window.Finish(IDCANCEL);
  }
}

void Click(HWND window, int id) {
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

void Type(HWND window, int id, const std::wstring& text) {
  HWND control = GetDlgItem(window, id);
  wchar_t className[64] = {};
  GetClassNameW(control, className, 64);
  if (_wcsicmp(className, L"ComboBox") != 0) {
    SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    return;
  }
  // A combo box's field is its child edit control: the text replaces what it holds as typed
  // keys do, and the field tells the combo box of every change.
  HWND field = FindWindowExW(control, nullptr, L"Edit", nullptr);
  ASSERT_NE(field, nullptr) << "no field for control " << id;
  SendMessageW(field, EM_SETSEL, 0, -1);
  SendMessageW(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

void Toggle(HWND window, int id) {
  HWND box = GetDlgItem(window, id);
  const bool checked = SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
  SendMessageW(box, BM_SETCHECK, checked ? BST_UNCHECKED : BST_CHECKED, 0);
  Click(window, id);
}

void ChooseItem(HWND window, int id, int index) {
  HWND combo = GetDlgItem(window, id);
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

std::wstring Text(HWND window, int id) { return admin::win32::ControlText(GetDlgItem(window, id)); }
bool Checked(HWND window, int id) { return SendMessageW(GetDlgItem(window, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
bool Visible(HWND window, int id) { return IsWindowVisible(GetDlgItem(window, id)) != FALSE; }
bool Enabled(HWND window, int id) { return IsWindowEnabled(GetDlgItem(window, id)) != FALSE; }

std::vector<std::wstring> ComboItems(HWND window, int id) {
  HWND combo = GetDlgItem(window, id);
  std::vector<std::wstring> items;
  const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) items.push_back(admin::win32::ComboItemText(combo, i));
  return items;
}

std::vector<std::vector<std::wstring>> ListRows(HWND list) {
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  const int columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  std::vector<std::vector<std::wstring>> result;
  for (int row = 0; row < rows; ++row) {
    std::vector<std::wstring> texts;
    for (int column = 0; column < columns; ++column) {
      wchar_t buffer[256] = {};
      LVITEMW item{};
      item.iSubItem = column;
      item.pszText = buffer;
      item.cchTextMax = 256;
      SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
      texts.emplace_back(buffer);
    }
    result.push_back(texts);
  }
  return result;
}

std::vector<std::pair<std::wstring, int>> ListColumns(HWND list) {
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  const int columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  std::vector<std::pair<std::wstring, int>> result;
  for (int i = 0; i < columns; ++i) {
    wchar_t text[256] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = text;
    column.cchTextMax = 256;
    SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    result.emplace_back(text, column.cx);
  }
  return result;
}

void ChooseRow(HWND list, int row) { admin::win32::SelectListRow(list, row); }

int ChosenRow(HWND list) {
  return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

std::vector<LogLine> LogLines(HWND log) {
  GETTEXTLENGTHEX length{GTL_NUMCHARS, 1200};
  const LRESULT count = SendMessageW(log, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0);
  std::vector<LogLine> lines;
  if (count <= 0) return lines;
  std::vector<wchar_t> buffer(static_cast<size_t>(count) + 1);
  GETTEXTEX get{};
  get.cb = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
  get.flags = GT_DEFAULT;  // paragraphs end in a lone CR, one character each
  get.codepage = 1200;
  SendMessageW(log, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get), reinterpret_cast<LPARAM>(buffer.data()));
  const std::wstring text(buffer.data());
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(L'\r', start), text.size());
    LogLine line;
    line.text = text.substr(start, end - start);
    SendMessageW(log, EM_SETSEL, start, start + 1);
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_COLOR;
    SendMessageW(log, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    line.color = format.crTextColor;
    lines.push_back(line);
    if (end == text.size()) break;
    start = end + 1;
  }
  return lines;
}

namespace {
struct LaterSnapshot {
  HWND window;
  const char* name;
};
LaterSnapshot later{};

void CALLBACK TakeLaterSnapshot(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  Snapshot(later.window, later.name);
}
}  // namespace

void Snapshot(HWND window, const char* name) {
  const std::string folder = Environment("VORLAN_TEST_SCREENSHOTS");
  if (folder.empty()) return;
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  admin::win32::ProcessPendingMessages();
  RECT area{};
  GetWindowRect(window, &area);
  // The request names the part of the screen; the Linux side removes it once it has the picture.
  const std::string request = folder + "\\" + name + ".request";
  WriteBytes(request, std::to_string(area.right - area.left) + "x" + std::to_string(area.bottom - area.top) + "+" +
                          std::to_string(area.left) + "+" + std::to_string(area.top));
  EXPECT_TRUE(PumpUntil([&] { return GetFileAttributesW(Wide(request).c_str()) == INVALID_FILE_ATTRIBUTES; }, 10000))
      << "no picture of " << name;
}

void SnapshotLater(HWND window, const char* name, unsigned ms) {
  if (Environment("VORLAN_TEST_SCREENSHOTS").empty()) return;
  later = {window, name};
  SetTimer(nullptr, 0, ms, TakeLaterSnapshot);
}

bool PumpUntil(const std::function<bool()>& done, int ms) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms);
  while (!done() && GetTickCount64() < end) {
    admin::win32::ProcessPendingMessages();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return done();
}

std::wstring ProgramDir() {
  wchar_t path[MAX_PATH * 4] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  std::wstring dir(path);
  return dir.substr(0, dir.find_last_of(L"\\/"));
}

std::string ProgramDirUtf8() { return Utf8(ProgramDir()); }

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string ReadBytes(const std::string& path) {
  std::string bytes;
  FILE* f = _wfopen(Wide(path).c_str(), L"rb");
  if (!f) return bytes;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  fclose(f);
  return bytes;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* f = _wfopen(Wide(path).c_str(), L"wb");
  ASSERT_NE(f, nullptr) << path;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

void ShellTest::SetUp() {
  static const bool loaded = admin::win32::LoadWindowClasses();
  ASSERT_TRUE(loaded);
  DeleteFileW((ProgramDir() + L"\\settings.ini").c_str());
}

void ShellTest::TearDown() {
  admin::win32::ProcessPendingMessages();
}

std::unique_ptr<MainWindow> ShellTest::MakeWindow() {
  admin::win32::MainWindowOptions options;
  options.settingsPath = SettingsPath();
  options.driver.vr1 = [] { return vr1(); };
  options.driver.gw1 = [](int32_t number, const char* text) { return gw1(number, text); };
  options.driver.GetVersionScalesDLL = [](char* buffer, int32_t size) { return GetVersionScalesDLL(buffer, size); };
  options.driver.GetFailureReasonScalesDLL = [](int32_t number, char* buffer, int32_t size) {
    return GetFailureReasonScalesDLL(number, buffer, size);
  };
  options.driver.HoldPortsBetweenCalls = [](int32_t hold) { return HoldPortsBetweenCalls(hold); };
  options.quit = [this] { ++quitCalls_; };
  return std::make_unique<MainWindow>(options);
}

std::unique_ptr<MainWindow> ShellTest::ShownWindow() {
  auto window = MakeWindow();
  window->ShowAndActivate();
  admin::win32::ProcessPendingMessages();
  return window;
}

}  // namespace shell_testing
