#include "admin/core/display_list.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/ansi.h"
#include "platform/serial_ports.h"

namespace admin {

namespace {

namespace key = settings_ini;

// A flag byte keeps the low 8 bits, except that a non-zero value never becomes 0:
// 256 in the file means "on" to the driver and must not turn into "off" on the next save.
uint8_t FlagByte(int32_t value) {
  const auto low = static_cast<uint8_t>(value & 0xFF);
  return value != 0 && low == 0 ? 1 : low;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(c | 0x20);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

void SetInt(platform::Profile& p, const std::string& section, const char* name, int64_t value) {
  p.Set(section, name, std::to_string(value));
}

int32_t ToolInt(const platform::Profile& p, const std::string& section, const key::IntegerKey& k) {
  return p.GetWholeInteger(section, k.name, k.toolDefault);
}

std::string ToolText(const platform::Profile& p, const std::string& section, const key::TextKey& k) {
  return platform::ansi::ToUtf8(p.GetString(section, k.name, k.toolDefault));
}

}  // namespace

std::string NotAnIntegerText(std::string_view text) {
  std::string message = "\"";
  message.append(text).append("\" не является целым числом");
  return message;
}

std::optional<int32_t> ParseEditorInteger(std::string_view text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return std::nullopt;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  std::string_view digits = text.substr(i);
  uint64_t value = 0;
  if (!digits.empty() && (digits[0] == '$' || (digits.size() > 1 && digits[0] == '0' && (digits[1] | 0x20) == 'x'))) {
    digits.remove_prefix(digits[0] == '$' ? 1 : 2);
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    for (char c : digits) {
      const int d = HexValue(c);
      if (d < 0) return std::nullopt;
      value = value * 16 + static_cast<unsigned>(d);
    }
    // Hexadecimal text is the 32-bit pattern: "$FFFFFFFF" is -1.
    const auto pattern = static_cast<uint32_t>(negative ? 0u - value : value);
    return static_cast<int32_t>(pattern);
  }
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > uint64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
  }
  const int64_t signedValue = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
  if (signedValue > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(signedValue);
}

DisplayList::DisplayList(FirstSerialPortSource firstSerialPort)
    : firstSerialPort_(firstSerialPort ? std::move(firstSerialPort) : platform::FirstSerialPort) {}

std::string DisplayList::RowNumberText(int row) const { return std::to_string(Record(row).fNum); }

GlobalFlags DisplayList::Load(const platform::Profile& settings) {
  GlobalFlags flags;
  flags.activSeen = settings.GetWholeInteger(key::kGlobalSection, key::kActivSeen, 0) != 0;
  flags.seenOnTop = settings.GetWholeInteger(key::kGlobalSection, key::kSeenOnTop, 0) != 0;
  rows_ = 0;
  for (int i = 0; i < kDisplayRecordCount; ++i) {
    const std::string section = key::DisplaySectionName(i);
    // The list ends at the first missing section, whatever follows it.
    if (!settings.HasSection(section)) break;
    TVesInfo& r = records_[static_cast<size_t>(i)];
    r.fNum = ToolInt(settings, section, key::kNum);
    r.fType = static_cast<uint8_t>(ToolInt(settings, section, key::kType) & 0xFF);
    r.fIsComPort = FlagByte(ToolInt(settings, section, key::kIsComPort));
    r.fComBaudRate = ToolInt(settings, section, key::kComBaudRate);
    r.fTCPPort = ToolInt(settings, section, key::kTCPPort);
    r.fLeaveConnect = FlagByte(ToolInt(settings, section, key::kLeaveConnect));
    r.fComPortName = ToolText(settings, section, key::kComPortName);
    r.fHost = ToolText(settings, section, key::kHost);
    r.fTypeWork = ToolInt(settings, section, key::kTypeWork);
    rows_ = i + 1;
  }
  return flags;
}

void DisplayList::Store(platform::Profile& settings, const GlobalFlags& flags) const {
  SetInt(settings, key::kGlobalSection, key::kActivSeen, flags.activSeen ? 1 : 0);
  SetInt(settings, key::kGlobalSection, key::kSeenOnTop, flags.seenOnTop ? 1 : 0);
  for (int i = 0; i < rows_; ++i) {
    const std::string section = key::DisplaySectionName(i);
    const TVesInfo& r = records_[static_cast<size_t>(i)];
    SetInt(settings, section, key::kNum.name, r.fNum);
    SetInt(settings, section, key::kType.name, r.fType);
    SetInt(settings, section, key::kIsComPort.name, r.fIsComPort);
    SetInt(settings, section, key::kComBaudRate.name, r.fComBaudRate);
    SetInt(settings, section, key::kTCPPort.name, r.fTCPPort);
    SetInt(settings, section, key::kLeaveConnect.name, r.fLeaveConnect);
    settings.Set(section, key::kComPortName.name, platform::ansi::FromUtf8(r.fComPortName));
    settings.Set(section, key::kHost.name, platform::ansi::FromUtf8(r.fHost));
    SetInt(settings, section, key::kTypeWork.name, r.fTypeWork);
  }
  for (int i = rows_; i < kDisplayRecordCount; ++i) settings.EraseSection(key::DisplaySectionName(i));
}

bool DisplayList::Save(platform::ProfileFile& file, const GlobalFlags& flags, std::string& error) {
  if (!file.Reload(error)) return false;
  Store(file.Content(), flags);
  if (!file.Save(error)) return false;
  unsaved_ = false;
  return true;
}

std::optional<int> DisplayList::Add() {
  if (rows_ >= kMostRowsByAdd) return std::nullopt;
  unsaved_ = true;
  int32_t highest = 0;  // the new record counts as 0, so numbers start at 1
  for (int i = 0; i < rows_; ++i) highest = std::max(highest, records_[static_cast<size_t>(i)].fNum);
  TVesInfo& r = records_[static_cast<size_t>(rows_)];
  r = TVesInfo{};
  // On Linux "COM1" would be /dev/ttyS0, which a till seldom has wired to its display: the
  // system's own first port is the likelier one.
  if (auto port = firstSerialPort_()) r.fComPortName = std::move(*port);
  r.fComBaudRate = key::kDeliveredBaudRate;
  r.fLeaveConnect = 1;
  // Wraps like the 32-bit field it is; a number typed into the editor has at most 5 digits.
  r.fNum = static_cast<int32_t>(static_cast<uint32_t>(highest) + 1u);
  return rows_++;
}

bool DisplayList::Remove(int row) {
  if (row < 0 || row >= rows_) return false;
  unsaved_ = true;
  // Records move down over the removed one; the last entry keeps its content.
  std::copy(records_.begin() + row + 1, records_.end(), records_.begin() + row);
  --rows_;
  return true;
}

std::optional<ApplyError> DisplayList::Apply(int row, const EditorFields& f) {
  if (row < 0 || row >= rows_) return std::nullopt;
  unsaved_ = true;
  TVesInfo& r = records_[static_cast<size_t>(row)];
  r.fComPortName = f.comPortName;
  r.fHost = f.host;
  // With no model selected (a record whose model is not in the list) the stored model
  // stays as it was, rather than turning into the byte of "no selection".
  if (f.modelIndex >= 0) r.fType = static_cast<uint8_t>(f.modelIndex & 0xFF);
  r.fLeaveConnect = f.keepConnection ? 1 : 0;
  r.fIsComPort = f.linkKind == settings_ini::LinkKind::Serial ? 1 : 0;
  const std::pair<const std::string*, int32_t*> numbers[] = {
      {&f.numText, &r.fNum}, {&f.baudRateText, &r.fComBaudRate}, {&f.tcpPortText, &r.fTCPPort}};
  for (const auto& [text, field] : numbers) {
    if (text->empty()) continue;  // an empty field leaves the value as it was
    const auto value = ParseEditorInteger(*text);
    if (!value) return ApplyError{*text};
    *field = *value;
  }
  r.fTypeWork = f.wrapByLines ? 1 : 0;
  return std::nullopt;
}

}  // namespace admin
