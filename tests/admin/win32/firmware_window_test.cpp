// The firmware window on the window API: the system's file dialog through the seam, a file
// accepted and one refused with the red label, a fast upload through COM5 into display-sim's
// loader with the flash compared, and a close asked for during an upload.
#include "admin/win32/control_ids.h"
#include "admin/win32/wide_text.h"
#include "tests/admin/win32/shell_fixture.h"

using namespace shell_testing;
using namespace admin::win32;

namespace {

// Block 1 holds 01 02 03 04, the rest is erased: a fast upload sends one block.
constexpr char kSmallHex[] = ":0400000001020304F2\r\n:00000001FF\r\n";

class Firmware : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    flashDump_ = Environment("VORLAN_TEST_FLASH_DUMP");
    ASSERT_FALSE(flashDump_.empty()) << "the Linux side names display-sim's flash dump";
    WriteBytes(ProgramDirUtf8() + "\\fw.hex", kSmallHex);
    WriteBytes(ProgramDirUtf8() + "\\broken.hex", ":0400000001020304F2\r\n");
    WriteSettings("[VORLANCD0]\r\nfNum=1\r\nfComBaudRate=9600\r\nfComPortName=COM5\r\n");
  }
  std::wstring File(const char* name) { return ProgramDir() + L"\\" + std::wstring(name, name + strlen(name)); }

  // The red label's colour, as the window gives it when the label draws.
  COLORREF LabelColour(HWND window) {
    HDC dc = GetDC(window);
    SendMessageW(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, kUploadErrorLabel)));
    const COLORREF colour = GetTextColor(dc);
    ReleaseDC(window, dc);
    return colour;
  }

  // Opens the firmware window from the tab "Сервис" and lets `drive` work in it.
  void InFirmwareWindow(MainWindow& main, std::function<void(HWND)> drive) {
    dialogs_.Window([drive](ModalWindow& window) { drive(window.Handle()); });
    Click(main.Handle(), kLoadFirmwareButton);
  }

  std::string flashDump_;
};

}  // namespace

TEST_F(Firmware, AFileIsAcceptedAndAnotherRefusedInRed) {
  auto w = ShownWindow();
  InFirmwareWindow(*w, [&](HWND f) {
    EXPECT_EQ(ControlText(f), L"Обновление прошивки");
    RECT client{};
    GetClientRect(f, &client);
    EXPECT_EQ(client.right, 636);
    EXPECT_EQ(client.bottom, 160);
    EXPECT_FALSE(Enabled(f, kUploadButton));
    dialogs_.File(File("fw.hex"));
    Click(f, kSelectFileButton);
    EXPECT_EQ(Text(f, kFirmwarePathEdit), L"Файл успешно загружен: " + File("fw.hex"));
    EXPECT_TRUE(Enabled(f, kUploadButton));
    EXPECT_FALSE(Visible(f, kUploadErrorLabel));

    dialogs_.File(File("broken.hex"));
    Click(f, kSelectFileButton);
    EXPECT_FALSE(Enabled(f, kUploadButton));
    EXPECT_TRUE(Visible(f, kUploadErrorLabel));
    EXPECT_EQ(Text(f, kUploadErrorLabel), L"Ошибка структуры файла: :0400000001020304F2");
    EXPECT_EQ(LabelColour(f), RGB(255, 0, 0));
    Snapshot(f, "firmware-error");
    // Cancelled: nothing changes.
    dialogs_.File(std::nullopt);
    Click(f, kSelectFileButton);
    EXPECT_EQ(Text(f, kUploadErrorLabel), L"Ошибка структуры файла: :0400000001020304F2");
    Click(f, IDCANCEL);
  });
  // The system's file-open dialog: one entry listing both kinds; read-only box hidden, the
  // current directory kept, the file must exist, resizable.
  ASSERT_GE(dialogs_.shown.size(), 2u);
  const Shown& dialog = dialogs_.shown[1];
  ASSERT_EQ(dialog.kind, Shown::Kind::File);
  EXPECT_EQ(dialog.filter, std::wstring(L"Tablix прошивка (*.firmcd)\0*.firmcd;*.hex\0\0", 43));
  for (DWORD flag : {OFN_HIDEREADONLY, OFN_NOCHANGEDIR, OFN_FILEMUSTEXIST, OFN_ENABLESIZING})
    EXPECT_TRUE(dialog.flags & flag) << flag;
}

TEST_F(Firmware, AFastUploadThroughCom5FillsTheFlash) {
  DeleteFileW(std::wstring(flashDump_.begin(), flashDump_.end()).c_str());
  auto w = ShownWindow();
  InFirmwareWindow(*w, [&](HWND f) {
    dialogs_.File(File("fw.hex"));
    Click(f, kSelectFileButton);
    Toggle(f, kFastProgrammingCheck);
    dialogs_.Button(IDOK);
    SnapshotLater(f, "firmware-upload", 2500);
    Click(f, kUploadButton);
    ASSERT_FALSE(dialogs_.shown.empty());
    EXPECT_EQ(dialogs_.shown.back().text, L"Прошивку успешно загружено.");
    EXPECT_FALSE(Visible(f, kUploadProgress));
    EXPECT_TRUE(Enabled(f, kUploadButton));
    Click(f, IDCANCEL);
  });
  EXPECT_EQ(ReadBytes(flashDump_), std::string("\x01\x02\x03\x04", 4) + std::string(8188, '\xFF'));
}

TEST_F(Firmware, ACloseDuringAnUploadWaitsForItsEnd) {
  auto w = ShownWindow();
  bool progressHidden = false;
  InFirmwareWindow(*w, [&](HWND f) {
    dialogs_.File(File("fw.hex"));
    Click(f, kSelectFileButton);
    Toggle(f, kFastProgrammingCheck);
    // The close box is pressed while the upload runs: it is handled at the upload's first pass
    // over the waiting messages, and the window closes when the upload has ended.
    PostMessageW(f, WM_CLOSE, 0, 0);
    dialogs_.Button(IDOK);
    Click(f, kUploadButton);
    progressHidden = !Visible(f, kUploadProgress);
  });
  EXPECT_TRUE(progressHidden);
  ASSERT_FALSE(dialogs_.shown.empty());
  EXPECT_EQ(dialogs_.shown.back().text, L"Прошивку успешно загружено.");
}
