#include "platform/serial_ports.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "platform/serial_ports_posix.h"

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

// The name under /dev/serial/by-id/ that udev made for `device` ("/dev/ttyUSB0"), if any.
// The links are relative ("../../ttyUSB0"); the first name in order wins where a device
// has several.
std::optional<std::string> StableName(const fs::path& root, const std::string& device) {
  const fs::path byId = root / "dev/serial/by-id";
  const fs::path wanted = (root / fs::path(device).relative_path()).lexically_normal();
  std::error_code ec;
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(byId, ec)) {
    const fs::path target = fs::read_symlink(entry.path(), ec);
    if (ec) continue;
    const fs::path resolved = target.is_absolute() ? root / target.relative_path() : byId / target;
    if (resolved.lexically_normal() == wanted) names.push_back(entry.path().filename().string());
  }
  if (names.empty()) return std::nullopt;
  std::sort(names.begin(), names.end());
  return "/dev/serial/by-id/" + names.front();
}

}  // namespace

std::optional<std::vector<std::string>> SerialPortNamesUnder(const std::string& root) {
  std::error_code ec;
  fs::directory_iterator ttys(fs::path(root) / "sys/class/tty", ec);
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

std::optional<std::string> FirstSerialPortUnder(const std::string& root) {
  const auto names = SerialPortNamesUnder(root);
  if (!names || names->empty()) return std::nullopt;
  if (auto stable = StableName(root, names->front())) return stable;
  return names->front();
}

std::optional<std::vector<std::string>> SerialPortNames() { return SerialPortNamesUnder("/"); }

std::optional<std::string> FirstSerialPort() { return FirstSerialPortUnder("/"); }

void SortPortNames(std::vector<std::string>& names) {
  const auto lower = [](unsigned char c) { return static_cast<unsigned char>(std::tolower(c)); };
  std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) {
      return lower(static_cast<unsigned char>(x)) < lower(static_cast<unsigned char>(y));
    });
  });
}

}  // namespace platform
