#pragma once
// What displayctl tells while it uploads firmware: the progress, drawn as a bar redrawn in
// place on a terminal and as plain lines naming each step into a file or a pipe, and the
// warning about data the display has no room for.
#include <cstddef>
#include <ostream>
#include <string_view>

#include "admin/core/firmware/upload_dialogue.h"

namespace cli {

class UploadProgress {
 public:
  UploadProgress(std::ostream& out, bool terminal, int baudRate);
  void Step(admin::firmware::UploadStep step);
  void Position(int position);  // 1 to 128
  // Ends the bar's line; call once the upload has ended, however it ended.
  void Finish();

 private:
  void DrawBar();

  std::ostream& out_;
  const bool terminal_;
  const int baudRate_;
  admin::firmware::UploadStep step_ = admin::firmware::UploadStep::Restart;
  int position_ = 0;
  int drawnFilled_ = -1;
  std::size_t drawnLength_ = 0;  // characters
  bool barShown_ = false;
};

// One past the last byte of `image` beyond the display's 8 KiB that holds data (is not
// 0xFF); 0 when everything there is erased.
std::size_t DataEndPastFlash(std::string_view image);

}  // namespace cli
