#include "cli/converter_search.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <limits>

#include "admin/core/discovery/converter_search.h"
#include "admin/core/discovery/line_control.h"
#include "cli/text_columns.h"
#include "cli/translate.h"

namespace cli {
namespace {

using Clock = std::chrono::steady_clock;

std::string Trimmed(const std::string& text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

}  // namespace

bool ConverterSearch::Search(int waitMs, std::string& error) {
  // The callback merges answers that arrive while the probing still runs; a failed search returns
  // without the wait.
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
  // The deadline is fixed once on the steady clock, so neither a stream of answers nor a change of
  // the system time moves it.
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    // Reading comes before the time check, so a wait of 0 ms still merges what has already
    // arrived.
    ReadPending();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return;
    endpoint_.Socket().WaitReadable(static_cast<int>(left));
  }
}

std::vector<admin::discovery::FoundDevice> SortedByMac(std::vector<admin::discovery::FoundDevice> rows) {
  // Every MAC text is written the same way (two upper-case hexadecimal digits and a blank
  // per byte), so the order of the texts is the order of the addresses.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.macText < b.macText; });
  return rows;
}

std::string DeviceTable(const std::vector<admin::discovery::FoundDevice>& rows) {
  std::vector<std::vector<std::string>> table{{"MAC", Tr("IP address"), Tr("Mask"), Tr("Speed"), Tr("Framing")}};
  for (const auto& row : SortedByMac(rows)) {
    table.push_back({Trimmed(row.macText), row.address, row.mask, std::to_string(row.BaudRate()),
                     admin::discovery::FramingText(admin::discovery::FramingFromLineControl(row.LineControl()))});
  }
  return AlignColumns(table, {"", 1, {18, 16, 16, 7}});
}

void PrintDeviceTable(const std::vector<admin::discovery::FoundDevice>& rows) {
  std::cout << DeviceTable(rows) << std::flush;
}

void AddWaitOption(OptionParser& parser, std::optional<std::int64_t>& waitMs) {
  parser.Number("--wait", 0, std::numeric_limits<int>::max(), waitMs, Tr("--wait needs a number of milliseconds"));
}

int WaitMs(const std::optional<std::int64_t>& waitMs) { return waitMs ? static_cast<int>(*waitMs) : 1000; }

}  // namespace cli
