#pragma once
// What the firmware tests share: a firmware file with a known image, and a look at the
// device and at display-sim's flash afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "admin/core/firmware/zetlc_link.h"
#include "tests/support/display_sim_process.h"
#include "tests/support/intel_hex.h"
#include "tests/support/standin_process.h"
#include "tests/support/temp_dir.h"

namespace firmware_testing {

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

// display-sim on a pseudo-terminal in `dir` at the display's own speed, which dumps its
// flash into dir/flash.bin whenever its loader is left.
inline std::unique_ptr<testing_support::DisplaySimProcess> DisplayWithLoader(const testing_support::TempDir& dir,
                                                                              std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"--pty", dir.File("tty"), "--baud", std::to_string(kDisplaySpeed),
                                   "--flash-dump", dir.File("flash.bin")};
  args.insert(args.end(), more.begin(), more.end());
  return std::make_unique<testing_support::DisplaySimProcess>(args, dir.Path());
}

// Nobody holds the device any more: the window's link is closed.
inline bool DeviceIsFree(const std::string& path) {
  admin::firmware::ZetlcLink probe;
  return probe.OpenComPort(path) == 0;
}

// The flash display-sim wrote when its loader was left.
inline std::string FlashAfterExit(const std::string& log, const std::string& dump) {
  EXPECT_TRUE(testing_support::WaitForFileText(log, "flash written to")) << testing_support::ReadFile(log);
  return testing_support::ReadFile(dump);
}

// 22 key bytes as the tool's configuration holds them, and as bytes.
inline constexpr char kKeyHex[] = "00112233445566778899AABBCCDDEEFF0102030405FE";
inline std::string KeyBytes(const std::string& hex = kKeyHex) {
  std::string key;
  for (size_t i = 0; i < hex.size(); i += 2) key += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return key;
}

}  // namespace firmware_testing
