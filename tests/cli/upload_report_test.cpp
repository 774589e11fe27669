// What displayctl prints during a firmware upload: plain lines naming each step when its
// output is a file or a pipe, a bar redrawn in place on a terminal; and the warning about
// image data the display has no room for.
#include <sstream>

#include <gtest/gtest.h>

#include "cli/upload_report.h"

namespace {

using admin::firmware::UploadStep;
using cli::UploadProgress;

// The calls the upload makes, in its order: each step, progress 1 after the loader
// answered, then one position per block.
void RunThrough(UploadProgress& progress) {
  progress.Step(UploadStep::Restart);
  progress.Step(UploadStep::Identify);
  progress.Position(1);
  progress.Step(UploadStep::Erase);
  progress.Step(UploadStep::Write);
  for (int n = 1; n <= 128; ++n) progress.Position(n);
  progress.Step(UploadStep::Leave);
  progress.Finish();
}

TEST(UploadProgress, IntoAFileEveryStepIsALineOfItsOwn) {
  std::ostringstream out;
  UploadProgress progress(out, false, 9600);
  RunThrough(progress);
  EXPECT_EQ(out.str(),
            "restarting the display into its loader (9600 bit/s)\n"
            "identifying the loader (115200 bit/s)\n"
            "erasing the memory\n"
            "writing the blocks\n"
            "written: 16/128\nwritten: 32/128\nwritten: 48/128\nwritten: 64/128\n"
            "written: 80/128\nwritten: 96/128\nwritten: 112/128\nwritten: 128/128\n"
            "leaving programming mode\n");
  EXPECT_EQ(out.str().find('\r'), std::string::npos);
}

TEST(UploadProgress, OnATerminalOneLineIsRedrawnAndEndedOnce) {
  std::ostringstream out;
  UploadProgress progress(out, true, 4800);
  RunThrough(progress);
  const std::string text = out.str();
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "a single line, ended by Finish";
  EXPECT_NE(text.find("\r[########################] 128/128  writing the blocks"), std::string::npos) << text;
  // Redrawn when the bar grows or the step changes, not for every block.
  const auto redraws = std::count(text.begin(), text.end(), '\r');
  EXPECT_GE(redraws, 24 + 5);
  EXPECT_LE(redraws, 24 + 5 + 2);
  // A shorter line covers the rest of the longer one before it.
  const size_t last = text.rfind('\r');
  const size_t before = text.rfind('\r', last - 1);
  EXPECT_GE(text.size() - 1 - last, last - before) << text.substr(before);
}

TEST(DataEndPastFlash, OnlyDataBeyondTheFirst8KiBCounts) {
  const std::string erased(0x20000, '\xFF');
  struct Case {
    size_t at;  // where a byte of data is put; npos: none
    size_t end;
  } cases[] = {{std::string::npos, 0}, {0, 0}, {8191, 0}, {8192, 8193}, {0x1FFFF, 0x20000}};
  for (const auto& c : cases) {
    std::string image = erased;
    if (c.at != std::string::npos) image[c.at] = 0x00;
    EXPECT_EQ(cli::DataEndPastFlash(image), c.end) << c.at;
  }
  EXPECT_EQ(cli::DataEndPastFlash(std::string(100, '\0')), 0u) << "a short image has nothing past the flash";
}

}  // namespace
