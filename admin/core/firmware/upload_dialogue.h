#pragma once
// The firmware upload without its window: asks the display's running firmware to restart
// into its loader, identifies the loader, erases, writes the first 8 KiB of the image in
// 64-byte blocks, each after its address, and leaves programming mode. Every step waits
// for a fixed reply by polling the link every 100 ms; the first step that fails ends the
// upload with its message. The link is closed on every way out.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "admin/core/firmware/upload_link.h"
#include "formats/link_kind.h"
#include "formats/settings_ini.h"

namespace admin::firmware {

inline constexpr char kUploadSucceeded[] = "Прошивку успешно загружено.";
inline constexpr char kUploadIdentifyFailed[] = "Ошибка перехода в режим программирования.";
inline constexpr char kUploadEraseFailed[] = "Ошибка стирания памяти.";
inline constexpr char kUploadAddressFailed[] = "Ошибка подготовки записи по адресу:";
inline constexpr char kUploadDataFailed[] = "Ошибка записи по адресу:";
inline constexpr char kUploadExitFailed[] = "Ошибка выхода с режима программирования";

inline constexpr int kUploadProgressMax = 128;
inline constexpr int kPollIntervalMs = 100;
inline constexpr int32_t kReadChunk = 1000;
// However the bytes trickle in, a step's collection ends this long after its own time.
inline constexpr int kQuietSpellMs = 400;

// Where the display is, as the main window's connection fields give it; texts already
// in the ANSI code page.
struct UploadConnection {
  settings_ini::LinkKind linkKind = settings_ini::LinkKind::Serial;
  std::string comPortName;  // passed on unchanged: "COM1", "\\.\COM1" or a path
  std::string host;
  int32_t tcpPort = 20108;
  int32_t baudRate = settings_ini::kDeliveredBaudRate;  // the display's own speed
};

// The steps of an upload, in their order.
enum class UploadStep {
  Restart,   // the restart-to-loader request at the display's speed, and the pause after it
  Identify,  // "S" at the loader's speed
  Erase,     // "eRAeS"
  Write,     // the 128 blocks
  Leave,     // "EeX"
};

// The window's side of an upload.
struct UploadHooks {
  std::function<void(int position)> progress;  // 1 to 128 as the upload goes on
  std::function<void()> processEvents;         // the points where the window repaints
  std::function<bool()> fastProgramming;       // asked anew for every block
  std::function<void(int ms)> wait;            // the pause between two polls; sleeps when empty
  std::function<int64_t()> nowMs;              // the clock of those pauses; steady time when empty
  std::function<void(UploadStep)> step;        // as each step begins
  // Asked after every pause; true ends the upload there, sending nothing more (the window
  // leaves it empty: its upload cannot be interrupted).
  std::function<bool()> stopRequested;
};

struct UploadResult {
  bool succeeded = false;
  std::string message;  // UTF-8: the success text, or the failing step's message
  bool stopped = false;  // ended by stopRequested; no message
};

// The 24-bit number of a block's address command (0xAA0000 + word address), block n from 1.
uint32_t AddressCommandNumber(int block);

class UploadDialogue {
 public:
  UploadDialogue(UploadLink& link, UploadHooks hooks);

  // Runs the upload of image bytes 0 to 8191 (the image must hold at least 8192 bytes).
  UploadResult Run(const UploadConnection& connection, std::string_view image);

  // Collects what the link receives until at least `countByte` bytes are in or the time
  // `pTime` (ms) runs out; once bytes arrive, three quiet polls end the collection. A
  // converter that trickles bytes cannot stretch it past `pTime` + 400 ms from its first poll.
  std::string ReadComPort(int pTime, size_t countByte);

 private:
  void Open(const UploadConnection& connection, int32_t baudRate);
  void Send(std::string_view bytes);
  // Sends the command; true when ReadComPort(pTime, countByte) gives exactly `expected`.
  bool Exchange(std::string_view command, int pTime, size_t countByte, std::string_view expected);
  void Wait(int ms);
  int64_t NowMs() const;
  void Announce(UploadStep step);
  // Asks stopRequested; true once a stop was asked for.
  bool CheckStop();
  UploadResult Steps(const UploadConnection& connection, std::string_view image);

  UploadLink& link_;
  UploadHooks hooks_;
  bool stopped_ = false;
};

}  // namespace admin::firmware
