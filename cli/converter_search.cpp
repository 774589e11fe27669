#include "cli/converter_search.h"

#include <charconv>
#include <chrono>
#include <cstdio>

#include "admin/core/discovery/converter_search.h"
#include "admin/core/discovery/line_control.h"

namespace cli {
namespace {

using Clock = std::chrono::steady_clock;

std::string Trimmed(const std::string& text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

}  // namespace

bool ConverterSearch::Search(int waitMs, std::string& error) {
  if (!admin::discovery::SearchConverters(endpoint_, [this] { ReadPending(); }, error)) return false;
  Wait(waitMs);
  return true;
}

void ConverterSearch::ReadPending() {
  // A bounded number per call, so that a flood cannot hold the wait past its end.
  for (int i = 0; i < 256; ++i) {
    const auto datagram = endpoint_.Receive();
    if (!datagram) return;
    list_.HandleReport(*datagram);
  }
}

void ConverterSearch::Wait(int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    ReadPending();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return;
    endpoint_.Socket().WaitReadable(static_cast<int>(left));
  }
}

void PrintDeviceTable(const std::vector<admin::discovery::FoundDevice>& rows) {
  std::printf("%-19s%-17s%-17s%-8s%s\n", "MAC", "IP address", "Mask", "Speed", "Framing");
  for (const auto& row : rows) {
    const std::string framing =
        admin::discovery::FramingText(admin::discovery::FramingFromLineControl(row.LineControl()));
    std::printf("%-19s%-17s%-17s%-8u%s\n", Trimmed(row.macText).c_str(), row.address.c_str(), row.mask.c_str(),
                static_cast<unsigned>(row.Speed()), framing.c_str());
  }
  std::fflush(stdout);
}

bool TakeWaitOption(const std::vector<std::string>& args, size_t& i, int& waitMs) {
  if (i + 1 >= args.size()) return false;
  const std::string& text = args[++i];
  const char* end = text.data() + text.size();
  auto [stop, err] = std::from_chars(text.data(), end, waitMs, 10);
  return !text.empty() && err == std::errc() && stop == end && waitMs >= 0;
}

}  // namespace cli
