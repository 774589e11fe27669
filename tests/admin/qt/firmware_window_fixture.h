#pragma once
// What the firmware window tests share: a firmware file with a known image, the answer
// that picks a file in the file dialog, and a look at display-sim's flash.
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <string>

#include "admin/core/firmware/zetlc_link.h"
#include "admin/qt/firmware_window.h"
#include "tests/admin/qt/main_window_fixture.h"
#include "tests/support/intel_hex.h"
#include "tests/support/standin_process.h"
#include "tests/support/temp_dir.h"

namespace upload_testing {

inline constexpr size_t kFlashSize = 8192;
inline constexpr int kDisplaySpeed = 4800;

// Blocks 1, 2 and 100 hold data (CR and 0xFF among it), the rest of the flash is erased,
// so fast programming sends three blocks; data beyond the flash is never sent.
struct FirmwareFixture {
  std::string image = std::string(0x20000, '\xFF');
  std::string hexText;

  FirmwareFixture() {
    std::string block1;
    for (int i = 0; i < 64; ++i) block1 += static_cast<char>(i * 4 + 1);
    Put(0x0000, block1);
    Put(0x0040, std::string(32, '\x0D') + std::string(32, '\xFF'));
    Put(99 * 64, std::string(63, '\xFF') + "\x42");
    Put(0x3000, "beyond the flash");
    hexText += ":00000001FF\r\n";
  }

  std::string Flash() const { return image.substr(0, kFlashSize); }

 private:
  void Put(unsigned address, const std::string& data) {
    image.replace(address, data.size(), data);
    hexText += testing_support::HexDataRecord(address, data) + "\r\n";
  }
};

// Picks `path` in the file dialog, as a user who typed it and pressed Open.
inline gui_testing::DialogScript::Answer ChooseFile(const std::string& path) {
  return [path](QDialog& dialog) {
    auto* files = qobject_cast<QFileDialog*>(&dialog);
    if (!files) {
      ADD_FAILURE() << "not the file dialog: " << dialog.objectName().toStdString();
      return int(QDialog::Rejected);
    }
    files->selectFile(QString::fromStdString(path));
    return int(QDialog::Accepted);
  };
}

inline gui_testing::DialogScript::Answer CancelFileDialog() {
  return [](QDialog&) { return int(QDialog::Rejected); };
}

// Nobody holds the device any more: the window's link is closed.
inline bool DeviceIsFree(const std::string& path) {
  admin::firmware::TZetComLanDLL probe;
  return probe.OpenComPort(path) == 0;
}

// The flash display-sim wrote when its loader was left.
inline std::string FlashAfterExit(const std::string& log, const std::string& dump) {
  EXPECT_TRUE(testing_support::WaitForFileText(log, "flash written to")) << testing_support::ReadFile(log);
  return testing_support::ReadFile(dump);
}

}  // namespace upload_testing
