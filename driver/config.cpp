#include "driver/config.h"

#include <algorithm>

#include "driver/concurrent_connects.h"
#include "driver/display_table.h"
#include "driver/result_codes.h"
#include "platform/file_read.h"
#include "platform/module_path.h"
#include "platform/settings_location.h"

namespace driver {

std::string DisplaySectionName(int32_t index) { return settings_ini::DisplaySectionName(index); }

std::vector<DisplaySection> ReadDisplaySections(const platform::Profile& settings) {
  namespace key = settings_ini;
  const auto integer = [&](const std::string& section, const key::IntegerKey& k) {
    return settings.GetLeadingInteger(section, k.name, k.driverDefault);
  };
  const auto text = [&](const std::string& section, const key::TextKey& k) {
    return settings.GetString(section, k.name, k.driverDefault);
  };
  std::vector<DisplaySection> sections;
  for (int32_t i = 0; i < kMaxDisplaySections; ++i) {
    const std::string name = DisplaySectionName(i);
    const int32_t number = integer(name, key::kNum);
    if (number == key::kEndOfList) break;
    DisplaySection s;
    s.index = i;
    s.number = std::to_string(number);
    s.model = integer(name, key::kType);
    const bool serial = integer(name, key::kIsComPort) != 0;
    const int32_t baudRate = integer(name, key::kComBaudRate);
    const int32_t tcpPort = integer(name, key::kTCPPort);
    s.keepConnection = integer(name, key::kLeaveConnect) != 0;
    s.useTcp = !serial;
    s.connectionName = serial ? text(name, key::kComPortName) : text(name, key::kHost);
    s.connectionValue = serial ? baudRate : tcpPort;
    sections.push_back(std::move(s));
  }
  return sections;
}

std::string SettingsFilePath() {
  // The address of this very function names the module the driver's code was loaded from.
  const std::string dir = platform::ModuleDirectory(reinterpret_cast<const void*>(&SettingsFilePath));
  return platform::TechnicianFilePath(dir, kSettingsFileName);
}

int32_t CDisplayTable::Load() {
  // Every port the table held is closed before any is opened again.
  CloseAll();
  // Without the module's directory there is no file of ours to read: a guessed path
  // could read someone else's file, so the table stays empty.
  const std::string path = SettingsFilePath();
  if (path.empty()) return 0;
  std::string bytes, reason;
  if (platform::ReadRegularFile(path, platform::kMaxProfileFileSize, bytes, reason) == platform::FileReadStatus::Read)
    Fill(platform::Profile::Parse(std::move(bytes)));
  return 0;
}

bool CDisplayTable::LoadFrom(const std::string& path, std::string* error) {
  // Read first: a file that cannot be read must leave the table as it was.
  std::string bytes, reason;
  if (platform::ReadRegularFile(path, platform::kMaxProfileFileSize, bytes, reason) != platform::FileReadStatus::Read) {
    if (error != nullptr) *error = reason;
    return false;
  }
  const platform::Profile settings = platform::Profile::Parse(std::move(bytes));
  CloseAll();
  Fill(settings);
  return true;
}

void CDisplayTable::Fill(const platform::Profile& settings) {
  // The table is built as Add builds it, in file order, but nothing is opened yet: a later
  // section that replaces an earlier one leaves that one unopened. A display that fails
  // to be created does not stop the reading.
  std::vector<size_t> opening;  // slots in file order
  for (const DisplaySection& s : ReadDisplaySections(settings)) {
    size_t slot = 0;
    if (Place(s.connectionName.c_str(), s.model, s.number.c_str(), s.keepConnection, slot) != kDone) continue;
    // A slot emptied by a replacement and taken again opens at its new place in the file.
    opening.erase(std::remove(opening.begin(), opening.end(), slot), opening.end());
    opening.push_back(slot);
    if (s.useTcp) slots_[slot]->SetTcpTarget(s.connectionName.c_str(), s.connectionValue);
    else slots_[slot]->SetSerialTarget(s.connectionName.c_str(), s.connectionValue);
  }
  // A table that holds no ports opens none here: each is opened by the send that needs it.
  if (!holdsPorts_) return;
  // Then each display is opened once, as Add would open it: serial devices one after the
  // other in file order, the TCP connects all together.
  std::vector<Display*> tcp;
  for (size_t slot : opening) {
    Display* display = slots_[slot].get();
    if (display == nullptr) continue;
    if (display->TcpPort() > 0) {
      tcp.push_back(display);
    } else {
      display->Connect();
      display->ReleaseConnection();
    }
  }
  ConnectTogether(tcp);
}

}  // namespace driver
