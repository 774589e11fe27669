#include "admin/core/firmware/upload_dialogue.h"

#include <chrono>
#include <thread>

#include "admin/core/firmware/loader_protocol.h"

namespace admin::firmware {
namespace {

namespace lp = ::firmware::loader;

// Closes the link however the upload ends.
class LinkCloser {
 public:
  explicit LinkCloser(UploadLink& link) : link_(link) {}
  ~LinkCloser() { link_.ClosePort(); }
  LinkCloser(const LinkCloser&) = delete;
  LinkCloser& operator=(const LinkCloser&) = delete;

 private:
  UploadLink& link_;
};

UploadResult Failure(std::string message) { return {false, std::move(message)}; }

bool AllErased(std::string_view block) {
  for (char c : block)
    if (c != '\xFF') return false;
  return true;
}

}  // namespace

uint32_t AddressCommandNumber(int block) {
  return (uint32_t{lp::kAddressCommand} << 16) + lp::BlockWordAddress(static_cast<size_t>(block));
}

UploadDialogue::UploadDialogue(UploadLink& link, UploadHooks hooks) : link_(link), hooks_(std::move(hooks)) {}

void UploadDialogue::Wait(int ms) {
  if (hooks_.wait) hooks_.wait(ms);
  else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  CheckStop();
}

bool UploadDialogue::CheckStop() {
  if (hooks_.stopRequested && hooks_.stopRequested()) stopped_ = true;
  return stopped_;
}

void UploadDialogue::Announce(UploadStep step) {
  if (hooks_.step) hooks_.step(step);
}

int64_t UploadDialogue::NowMs() const {
  if (hooks_.nowMs) return hooks_.nowMs();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string UploadDialogue::ReadComPort(int pTime, size_t countByte) {
  std::string result;
  int t = pTime;
  // Every byte that arrives gives the collection 400 ms more; without an overall end, a
  // converter sending a byte every 250 ms would keep the step waiting for ever. The first
  // poll comes at once, so the end is counted from here.
  const int64_t deadline = NowMs() + pTime + kQuietSpellMs;
  while (t > 10 && !stopped_) {
    std::string chunk;
    int32_t received = 0;
    if (link_.ReadString(chunk, kReadChunk, received) == 0) result += chunk;
    if (received > 0) t = 400;
    t -= kPollIntervalMs;
    if (result.size() >= countByte) break;
    Wait(kPollIntervalMs);
    if (NowMs() >= deadline) break;
  }
  return result;
}

void UploadDialogue::Send(std::string_view bytes) {
  int32_t written = 0;
  link_.WriteString(std::string(bytes), written);  // a failed write shows as a missing reply
}

bool UploadDialogue::Exchange(std::string_view command, int pTime, size_t countByte, std::string_view expected) {
  if (stopped_) return false;
  Send(command);
  return ReadComPort(pTime, countByte) == expected;
}

void UploadDialogue::Open(const UploadConnection& connection, int32_t baudRate) {
  if (connection.linkKind == settings_ini::LinkKind::Tcp) {
    link_.OpenLanPort(connection.host, connection.tcpPort);
    link_.setBitRate(baudRate);
  } else {
    link_.OpenComPort(connection.comPortName);
    link_.setBitRate(baudRate);
    link_.setParity(0);
  }
}

UploadResult UploadDialogue::Run(const UploadConnection& connection, std::string_view image) {
  LinkCloser closer(link_);
  stopped_ = false;
  UploadResult result = Steps(connection, image);
  if (stopped_) result = {false, "", true};
  return result;
}

UploadResult UploadDialogue::Steps(const UploadConnection& connection, std::string_view image) {
  link_.ClosePort();
  Announce(UploadStep::Restart);
  Open(connection, connection.baudRate);
  // The running firmware restarts into its loader; the pause gives it time to do so.
  Send(std::string_view(lp::kRestartRequest.data(), lp::kRestartRequest.size()));
  ReadComPort(2000, 5000);
  link_.ClosePort();
  if (stopped_) return {};

  Announce(UploadStep::Identify);
  Open(connection, lp::kLoaderBaudRate);
  if (!Exchange(lp::kIdentifyRequest, 2000, lp::kIdentificationReply.size(), lp::kIdentificationReply)) return Failure(kUploadIdentifyFailed);
  if (hooks_.progress) hooks_.progress(1);
  if (hooks_.processEvents) hooks_.processEvents();

  Announce(UploadStep::Erase);
  if (!Exchange(lp::kEraseRequest, 10000, 5, lp::kAcknowledge)) return Failure(kUploadEraseFailed);

  Announce(UploadStep::Write);

  // Bytes the image lacks count as erased flash.
  std::string flash(image.substr(0, lp::kFlashSize));
  flash.resize(lp::kFlashSize, '\xFF');
  for (int n = 1; n <= static_cast<int>(lp::kBlockCount); ++n) {
    const std::string_view block = std::string_view(flash).substr((n - 1) * lp::kBlockSize, lp::kBlockSize);
    const bool fast = hooks_.fastProgramming && hooks_.fastProgramming();
    if (!(fast && AllErased(block))) {
      const auto address = lp::AddressCommand(lp::BlockWordAddress(static_cast<size_t>(n)));
      const std::string number = std::to_string(AddressCommandNumber(n));
      if (!Exchange(std::string_view(address.data(), address.size()), 5000, 1, lp::kAcknowledge))
        return Failure(kUploadAddressFailed + number + "dec");
      std::string data(lp::kDataCommandHeader);
      data += block;
      if (!Exchange(data, 5000, 1, lp::kAcknowledge)) return Failure(kUploadDataFailed + number + " (dec)");
    }
    if (hooks_.progress) hooks_.progress(n);
    if (hooks_.processEvents) hooks_.processEvents();
    if (CheckStop()) return {};
  }

  Announce(UploadStep::Leave);
  if (!Exchange(lp::kExitRequest, 2500, 5, lp::kAcknowledge)) return Failure(kUploadExitFailed);
  return {true, kUploadSucceeded};
}

}  // namespace admin::firmware
