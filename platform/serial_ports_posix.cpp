#include "platform/serial_ports.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace platform {
namespace {

namespace fs = std::filesystem;

// A line of the serial core stays registered as ttyS<n> even where no hardware answers;
// its type is then 0 ("unknown") and nothing could be sent through it.
bool PortWithoutHardware(const fs::path& entry) {
  std::ifstream type(entry / "type");
  int value = -1;
  return type >> value && value == 0;
}

}  // namespace

std::optional<std::vector<std::string>> SerialPortNames() {
  std::error_code ec;
  fs::directory_iterator ttys("/sys/class/tty", ec);
  if (ec) return std::nullopt;
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : ttys) {
    // Terminals of the kernel's own (consoles, pseudo-terminals) have no device behind them.
    if (!fs::exists(entry.path() / "device", ec) || PortWithoutHardware(entry.path())) continue;
    names.push_back("/dev/" + entry.path().filename().string());
  }
  SortPortNames(names);
  return names;
}

void SortPortNames(std::vector<std::string>& names) {
  const auto lower = [](unsigned char c) { return static_cast<unsigned char>(std::tolower(c)); };
  std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) {
      return lower(static_cast<unsigned char>(x)) < lower(static_cast<unsigned char>(y));
    });
  });
}

}  // namespace platform
