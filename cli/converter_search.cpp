#include "cli/converter_search.h"

#include <QCoreApplication>
#include <charconv>
#include <cstdio>

#include "admin/core/discovery/line_control.h"

namespace cli {
namespace {

// The endpoint runs on Qt's event loop, which needs an application object.
std::unique_ptr<QCoreApplication> ApplicationUnlessThereIsOne() {
  static int argc = 1;
  static char name[] = "displayctl";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() != nullptr) return nullptr;
  return std::make_unique<QCoreApplication>(argc, argv);
}

std::string Trimmed(const std::string& text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

}  // namespace

ConverterSearch::ConverterSearch()
    : application_(ApplicationUnlessThereIsOne()),
      endpoint_([this](const std::string& datagram) { list_.HandleReport(datagram); }) {}

ConverterSearch::~ConverterSearch() = default;

bool ConverterSearch::Search(int waitMs, std::string& error) {
  if (!endpoint_.Search(error)) return false;
  Wait(waitMs);
  return true;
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
