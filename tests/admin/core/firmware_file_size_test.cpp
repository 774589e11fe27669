// A firmware file far larger than any firmware is not read into memory: picking a disk
// image or a video by mistake gives a message instead of exhausting the memory.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "admin/core/firmware/image_reader.h"
#include "platform/file_read.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unusual_files.h"

namespace {

namespace fw = admin::firmware;
using Clock = std::chrono::steady_clock;

// A sparse file: it takes no room on the disk, but reading it would take `size` bytes of memory.
std::string FileOfSize(const testing_support::TempDir& dir, const std::string& name, off_t size) {
  const std::string path = dir.File(name);
  testing_support::WriteFile(path, "");
  EXPECT_EQ(truncate(path.c_str(), size), 0);
  return path;
}

TEST(FirmwareFileSize, AFileAboveTheLimitIsNotRead) {
  testing_support::TempDir dir;
  const std::string key(fw::kFileKeySize, '\x5a');
  for (const char* name : {"huge.hex", "huge.firmcd"}) {
    const std::string path = FileOfSize(dir, name, off_t{8} << 30);
    const auto t0 = Clock::now();
    const fw::ImageReadResult r = fw::ReadImageFile(path, key);
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(500)) << name;
    EXPECT_EQ(r.outcome, fw::ImageReadOutcome::Unreadable) << name;
    EXPECT_EQ(r.message, platform::FileTooLargeText(fw::kMaxFirmwareFileSize)) << name;
  }
}

TEST(FirmwareFileSize, AFileAtTheLimitIsStillReadAndJudged) {
  testing_support::TempDir dir;
  const std::string key(fw::kFileKeySize, '\x5a');
  const std::string path = FileOfSize(dir, "zeros.hex", static_cast<off_t>(fw::kMaxFirmwareFileSize));
  const fw::ImageReadResult r = fw::ReadImageFile(path, key);
  EXPECT_EQ(r.outcome, fw::ImageReadOutcome::Refused);
  EXPECT_EQ(r.message, fw::kMessageBadStructure);
}

TEST(FirmwareFileKind, AFifoOrADeviceIsRefusedWithoutWaiting) {
  testing_support::TempDir dir;
  const std::string key(fw::kFileKeySize, '\x5a');
  testing_support::MakeFifo(dir.File("pipe.hex"));
  testing_support::MakeLinkToDevZero(dir.File("zero.firmcd"));
  for (const char* name : {"pipe.hex", "zero.firmcd"}) {
    alarm(10);  // a reader that blocks ends the test instead of hanging it
    const fw::ImageReadResult r = fw::ReadImageFile(dir.File(name), key);
    alarm(0);
    EXPECT_EQ(r.outcome, fw::ImageReadOutcome::Unreadable) << name;
    EXPECT_EQ(r.message, platform::NotRegularFileText()) << name;
  }
}

}  // namespace
