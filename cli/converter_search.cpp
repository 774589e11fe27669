/*
 * Collects converters' answers from a UDP endpoint into one found-device list and lays out such
 * rows as a text table. A search probes first and then waits; both phases take datagrams through
 * the same bounded read, so late answers join the early ones. The endpoint has to be opened before
 * either. Sorting works on a copy of the rows, so the caller's order stays as it was.
 */
#include "cli/converter_search.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <iostream>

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
    table.push_back({Trimmed(row.macText), row.address, row.mask, std::to_string(row.Speed()),
                     admin::discovery::FramingText(admin::discovery::FramingFromLineControl(row.LineControl()))});
  }
  return AlignColumns(table, {"", 1, {18, 16, 16, 7}});
}

void PrintDeviceTable(const std::vector<admin::discovery::FoundDevice>& rows) {
  std::cout << DeviceTable(rows) << std::flush;
}

// Leaves i on the value, so a caller's loop steps past it. Use waitMs only when the result is
// true: "250ms" is refused, yet 250 has already been stored.
bool TakeWaitOption(const std::vector<std::string>& args, size_t& i, int& waitMs) {
  if (i + 1 >= args.size()) return false;
  const std::string& text = args[++i];
  const char* end = text.data() + text.size();
  auto [stop, err] = std::from_chars(text.data(), end, waitMs, 10);
  return !text.empty() && err == std::errc() && stop == end && waitMs >= 0;
}

}  // namespace cli
