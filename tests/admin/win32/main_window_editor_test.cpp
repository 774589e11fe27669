// The record editor on the window API: every control reaches the model, the rows and the
// fields show its state, the save writes the file, and the port list comes from the registry.
#include "admin/win32/control_ids.h"
#include "admin/win32/wide_text.h"
#include "tests/admin/win32/shell_fixture.h"

using namespace shell_testing;
using namespace admin::win32;

namespace {

class Editor : public ShellTest {};

// The registry's list of serial ports, as the test wants it.
void FillSerialPortKey(const std::vector<std::pair<std::wstring, std::wstring>>& values) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  wchar_t name[256];
  DWORD length = 256;
  while (RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
    RegDeleteValueW(key, name);
    length = 256;
  }
  for (const auto& [valueName, port] : values) {
    RegSetValueExW(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(port.c_str()),
                   static_cast<DWORD>((port.size() + 1) * sizeof(wchar_t)));
  }
  RegCloseKey(key);
}

}  // namespace

TEST_F(Editor, AddEditRemoveAndSaveWriteTheFile) {
  auto w = ShownWindow();
  HWND h = w->Handle();
  HWND list = GetDlgItem(h, kDisplayList);
  Click(h, kAddDisplayButton);
  Click(h, kAddDisplayButton);
  // The new display is chosen and shown with a new one's values.
  ASSERT_EQ(ListRows(list), (std::vector<std::vector<std::wstring>>{{L"1", L"Индикатор"}, {L"2", L"Индикатор"}}));
  EXPECT_EQ(ChosenRow(list), 1);
  EXPECT_TRUE(Visible(h, kPages));
  EXPECT_EQ(Text(h, kSelectionHint), L"");
  EXPECT_EQ(Text(h, kNumberEdit), L"2");
  EXPECT_EQ(Text(h, kBaudRateCombo), L"9600");
  EXPECT_TRUE(Checked(h, kKeepConnectionCheck));
  EXPECT_TRUE(Checked(h, kSerialPortRadio));
  EXPECT_TRUE(Enabled(h, kSerialPortCombo));
  EXPECT_FALSE(Enabled(h, kHostEdit));

  // Each keystroke of the number shows in the row.
  Type(h, kNumberEdit, L"7");
  EXPECT_EQ(ListRows(list)[1][0], L"7");
  Click(h, kEthernetRadio);
  EXPECT_TRUE(Checked(h, kEthernetRadio));
  EXPECT_FALSE(Checked(h, kSerialPortRadio));
  EXPECT_TRUE(Enabled(h, kHostEdit));
  EXPECT_TRUE(Enabled(h, kTcpPortCombo));
  EXPECT_FALSE(Enabled(h, kSerialPortCombo));
  EXPECT_FALSE(Enabled(h, kBaudRateCombo));
  Type(h, kHostEdit, L"Касса");
  Type(h, kTcpPortCombo, L"20109");
  Toggle(h, kKeepConnectionCheck);
  EXPECT_TRUE(w->Model().Unsaved());

  // Choosing the first row shows its record; removing it leaves the second, renumbered to row 0.
  ChooseRow(list, 0);
  EXPECT_EQ(Text(h, kNumberEdit), L"1");
  EXPECT_TRUE(Checked(h, kSerialPortRadio));
  Click(h, kRemoveDisplayButton);
  EXPECT_EQ(ListRows(list), (std::vector<std::vector<std::wstring>>{{L"7", L"Индикатор"}}));
  EXPECT_FALSE(Visible(h, kPages));
  EXPECT_EQ(Text(h, kSelectionHint), L"Выберите Индикатор в списке слева");
  ChooseRow(list, 0);
  EXPECT_EQ(Text(h, kHostEdit), L"Касса");
  EXPECT_EQ(Text(h, kTcpPortCombo), L"20109");
  EXPECT_FALSE(Checked(h, kKeepConnectionCheck));

  Click(h, kSaveButton);
  EXPECT_FALSE(w->Model().Unsaved());
  EXPECT_EQ(ReadSettings(),
            "[GLOBALP]\r\nActivSeen=0\r\nSONTOP=0\r\n\r\n"
            "[VORLANCD0]\r\nfNum=7\r\nfType=0\r\nfIsComPort=0\r\nfComBaudRate=9600\r\nfTCPPort=20109\r\n"
            "fLeaveConnect=0\r\nfComPortName=COM1\r\nfHost=\xCA\xE0\xF1\xF1\xE0\r\nfTypeWork=1\r\n");
}

// A file that cannot be written: the error box names it, and the edits stay unsaved.
TEST_F(Editor, AFailedSaveShowsTheErrorBoxNamingTheFile) {
  settingsPath_ = ProgramDirUtf8() + "\\no such folder\\settings.ini";
  auto w = ShownWindow();
  HWND h = w->Handle();
  Click(h, kAddDisplayButton);
  dialogs_.Button(IDOK);
  Click(h, kSaveButton);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text.rfind(L"Ошибка записи в файл \"" + Wide(settingsPath_) + L"\": ", 0), 0u)
      << Utf8(dialogs_.shown[0].text);
  EXPECT_EQ(dialogs_.shown[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
  EXPECT_TRUE(w->Model().Unsaved());
}

TEST_F(Editor, ANumberThatIsNoNumberShowsTheErrorBox) {
  WriteSettings("[VORLANCD0]\r\nfNum=1\r\n");
  auto w = ShownWindow();
  HWND h = w->Handle();
  dialogs_.Button(IDOK);
  Type(h, kBaudRateCombo, L"96x0");
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, L"\"96x0\" не является целым числом");
  EXPECT_EQ(dialogs_.shown[0].title, L"DisplayAdmin");
  EXPECT_EQ(dialogs_.shown[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
}

TEST_F(Editor, ThePortListComesFromTheSerialcommKey) {
  FillSerialPortKey({{L"\\Device\\Serial1", L"COM2"}, {L"\\Device\\Serial9", L"COM10"}, {L"\\Device\\Serial4", L"COM5"}});
  WriteSettings("[VORLANCD0]\r\nfNum=1\r\nfComPortName=COM3\r\n");
  auto w = ShownWindow();
  HWND h = w->Handle();
  HWND combo = GetDlgItem(h, kSerialPortCombo);
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  // "\\.\" and the data of each value, sorted as text: COM10 before COM2; the field keeps its text.
  EXPECT_EQ(ComboItems(h, kSerialPortCombo), (std::vector<std::wstring>{L"\\\\.\\COM10", L"\\\\.\\COM2", L"\\\\.\\COM5"}));
  EXPECT_EQ(Text(h, kSerialPortCombo), L"COM3");
  ChooseItem(h, kSerialPortCombo, 0);
  Click(h, kSaveButton);
  EXPECT_NE(ReadSettings().find("fComPortName=\\\\.\\COM10\r\n"), std::string::npos) << ReadSettings();
}
