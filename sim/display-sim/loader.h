#pragma once
// The display's loader: it answers the upload's commands at 115200 bit/s and writes the
// 8 KiB flash. Commands arrive as a byte stream; each is recognised by its first byte.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "admin/core/firmware/loader_protocol.h"
#include "sim/display-sim/fault_plan.h"
#include "sim/display-sim/frame_assembler.h"

namespace display_sim {

// Flash as erased: every bit set.
inline std::string ErasedFlash() { return std::string(firmware::loader::kFlashSize, '\xFF'); }

struct TimedBytes {
  std::string bytes;
  std::chrono::milliseconds delay{0};  // after the command that asked for them
};

struct LoaderOutcome {
  std::vector<TimedBytes> replies;
  std::vector<std::string> notes;  // for the log
  bool left = false;               // "EeX" carried out: back to the running firmware
  size_t consumed = 0;             // bytes the loader took; after leaving, the rest is not its
};

class Loader {
 public:
  // A partial command older than this is dropped, so that stray bytes cannot swallow
  // the next real command.
  static constexpr std::chrono::milliseconds kCommandTimeout{500};

  Loader(std::string& flash, FaultPlan& faults) : flash_(flash), faults_(faults) {}

  // Starts afresh, as after a restart into the loader.
  void Reset();
  LoaderOutcome Receive(std::string_view bytes, Instant now);

 private:
  void Take(char byte, LoaderOutcome& out);
  void Carry(LoaderStep step, LoaderOutcome& out);
  void DropPending(LoaderOutcome& out, const char* why);
  void NoteIgnored(LoaderOutcome& out);

  std::string& flash_;
  FaultPlan& faults_;
  std::string pending_;
  Instant lastByte_{};
  uint32_t wordAddress_ = 0;
  int blocksWritten_ = 0;
  size_t ignored_ = 0;
};

}  // namespace display_sim
