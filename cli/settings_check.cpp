#include "cli/settings_check.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>

#include "admin/core/display_list.h"
#include "driver/core/display_connects.h"
#include "driver/core/display.h"
#include "driver/core/display_table.h"
#include "driver/core/result_codes.h"
#include "driver/core/two_row_display.h"
#include "platform/link_failure.h"
#include "platform/serial.h"

namespace cli {
namespace {

namespace key = settings_ini;

// The rates serial hardware and both systems' serial drivers agree on.
constexpr int32_t kStandardRates[] = {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200};

Finding Found(Issue issue, int64_t value = 0, int32_t other = -1) {
  Finding f;
  f.issue = issue;
  f.value = value;
  f.other = other;
  return f;
}

// The index n of a section named VORLANCDn as the driver would name it; -1 for any other
// spelling of a display section (a leading zero, a sign), -2 for a section of another kind.
int64_t DisplayIndex(const std::string& section) {
  const std::string prefix = key::kDisplaySectionPrefix;
  if (section.size() <= prefix.size()) return -2;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(section[i])) != prefix[i]) return -2;
  const std::string digits = section.substr(prefix.size());
  if (digits.find_first_not_of("0123456789") != std::string::npos) return -2;
  if ((digits.size() > 1 && digits[0] == '0') || digits.size() > 9) return -1;
  return std::stoll(digits);
}

// The findings of the table's placement, as a reload places the sections (the core's own
// placement): a section that a later one's number or name removed, one with a name too long
// or a model other than 0 that gets no slot.
std::vector<driver::core::CDisplayTable::SectionPlace> Place(std::vector<DisplayVerdict>& verdicts) {
  std::vector<driver::core::DisplaySection> sections;
  for (const DisplayVerdict& d : verdicts) sections.push_back(d.settings);
  std::vector<driver::core::CDisplayTable::SectionPlace> places = driver::core::CDisplayTable::PlaceSections(sections);
  for (size_t v = 0; v < verdicts.size(); ++v) {
    DisplayVerdict& d = verdicts[v];
    const driver::core::DisplaySection& s = d.settings;
    for (size_t earlier : places[v].replaced) {
      Finding f = Found(Issue::Replaced, 0, s.index);
      f.byName = verdicts[earlier].number != s.number;
      verdicts[earlier].findings.push_back(f);
    }
    if (places[v].result == driver::core::kUnknownModel) d.findings.push_back(Found(Issue::UnknownModel, s.model));
    else if (places[v].result != driver::core::kDone)
      d.findings.push_back(Found(Issue::NameTooLong, static_cast<int64_t>(s.connectionName.size())));
  }
  return places;
}

void CheckSerial(DisplayVerdict& d, std::map<std::string, platform::SerialProbe>& probes) {
  const driver::core::DisplaySection& s = d.settings;
  if (s.connectionValue <= 0) d.findings.push_back(Found(Issue::NoBaudRate, s.connectionValue));
  else if (std::find(std::begin(kStandardRates), std::end(kStandardRates), s.connectionValue) == std::end(kStandardRates))
    d.findings.push_back(Found(Issue::UnusualBaudRate, s.connectionValue));
  const std::string path = platform::SerialDevicePath(s.connectionName);
  auto probe = probes.find(path);
  if (probe == probes.end()) probe = probes.emplace(path, platform::ProbeSerialDevice(s.connectionName)).first;
  if (probe->second.availability != platform::LinkFailureKind::None) {
    Finding f = Found(Issue::Device);
    f.device = probe->second;
    d.findings.push_back(std::move(f));
  }
}

// Displays that share a serial device with one that keeps it open: the keeper that opens
// first holds it (the reload opens serial displays in file order), and every other one
// fails for as long as it does.
void CheckSharedDevices(std::vector<DisplayVerdict*>& serial) {
  std::map<std::string, int32_t> keeper;  // device path -> the first section keeping it
  for (const DisplayVerdict* d : serial)
    if (d->settings.keepConnection) keeper.emplace(platform::SerialDevicePath(d->settings.connectionName), d->settings.index);
  for (DisplayVerdict* d : serial) {
    const auto k = keeper.find(platform::SerialDevicePath(d->settings.connectionName));
    if (k == keeper.end() || k->second == d->settings.index) continue;
    Finding f = Found(Issue::SharedDevice, 0, k->second);
    d->findings.push_back(f);
  }
}

// What a converter's connect that failed is to the check.
Issue ConnectIssue(platform::LinkFailureKind kind) {
  switch (kind) {
    case platform::LinkFailureKind::NotTried:
      return Issue::NotReached;
    case platform::LinkFailureKind::NoAnswer:
      return Issue::NoAnswer;
    case platform::LinkFailureKind::Refused:
      return Issue::ConnectRefused;
    default:
      return Issue::ConnectFailed;
  }
}

// The converters, connected to together as a reload connects (within the reload's one
// deadline, one converter's displays in turn), and let go again.
void Connect(const std::vector<DisplayVerdict*>& tcp) {
  std::vector<std::unique_ptr<driver::core::TwoRowDisplay>> displays;
  std::vector<driver::core::Display*> targets;
  for (const DisplayVerdict* d : tcp) {
    auto display = std::make_unique<driver::core::TwoRowDisplay>();
    display->SetTcpTarget(d->settings.connectionName.c_str(), d->settings.connectionValue);
    targets.push_back(display.get());
    displays.push_back(std::move(display));
  }
  driver::core::ConnectTogether(targets);
  for (size_t i = 0; i < tcp.size(); ++i) {
    const platform::LinkFailure& failure = displays[i]->Failure();
    tcp[i]->connectTried = failure.kind != platform::LinkFailureKind::NotTried;
    if (!failure.Failed()) continue;
    Finding f = Found(ConnectIssue(failure.kind));
    f.reason = failure.text;
    tcp[i]->findings.push_back(std::move(f));
  }
}

// Sections the driver never reads, each with the reason, in file order.
void AddUnread(const platform::Profile& settings, size_t readCount, std::vector<DisplayVerdict>& verdicts) {
  const int64_t end = static_cast<int64_t>(readCount);
  const bool endHasSection = settings.HasSection(driver::core::DisplaySectionName(static_cast<int32_t>(end)));
  for (const std::string& name : settings.Sections()) {
    const int64_t index = DisplayIndex(name);
    if (index == -2 || (index >= 0 && index < end)) continue;
    DisplayVerdict d;
    d.section = name;
    d.number = settings.Get(name, key::kNum.name).value_or("");
    Finding f = Found(Issue::OddName);
    if (index >= 0 && end == driver::core::kMaxDisplaySections) {
      f.issue = Issue::BeyondLimit;
    } else if (index == end) {
      f.issue = Issue::NoNumber;
    } else if (index > end) {
      f.issue = endHasSection ? Issue::AfterEnd : Issue::AfterGap;
      f.other = static_cast<int32_t>(end);
    }
    d.findings.push_back(f);
    verdicts.push_back(std::move(d));
  }
}

// The integer keys of every section DisplayAdmin loads, each as the driver and as
// DisplayAdmin read it: where they differ, the display behaves otherwise once DisplayAdmin
// has saved, though nobody changed it. A flag differs only when one reading is 0 and the
// other is not. fTypeWork is left out: the driver does not read it.
void CheckReaders(const platform::Profile& settings, std::vector<DisplayVerdict>& verdicts) {
  admin::DisplayList tool;
  tool.Load(settings);
  platform::Profile saved = settings;
  tool.Store(saved, admin::GlobalFlags{});
  const struct {
    const key::IntegerKey& key;
    bool flag;
  } keys[] = {{key::kNum, false},         {key::kType, false},    {key::kIsComPort, true},
              {key::kComBaudRate, false}, {key::kTCPPort, false}, {key::kLeaveConnect, true}};
  for (int i = 0; i < tool.Rows(); ++i) {
    const std::string section = driver::core::DisplaySectionName(i);
    const auto verdict = std::find_if(verdicts.begin(), verdicts.end(),
                                      [&](const DisplayVerdict& d) { return DisplayIndex(d.section) == i; });
    if (verdict == verdicts.end()) continue;
    for (const auto& k : keys) {
      const std::optional<std::string> value = settings.Get(section, k.key.name);
      if (!value) continue;
      Readings r;
      r.key = k.key.name;
      r.value = *value;
      r.driver = settings.GetLeadingInteger(section, k.key.name, k.key.driverDefault);
      r.tool = settings.GetWholeInteger(section, k.key.name, k.key.toolDefault);
      if (k.flag ? (r.driver != 0) == (r.tool != 0) : r.driver == r.tool) continue;
      r.written = saved.Get(section, k.key.name).value_or("");
      Finding f = Found(Issue::ReadersDisagree);
      f.readings = std::move(r);
      verdict->findings.push_back(std::move(f));
    }
  }
}

}  // namespace

bool Blocks(Issue issue) {
  return issue != Issue::UnusualBaudRate && issue != Issue::NotReached && issue != Issue::ReadersDisagree;
}

bool DisplayVerdict::ReceivesTexts() const {
  return std::none_of(findings.begin(), findings.end(), [](const Finding& f) { return Blocks(f.issue); });
}

std::vector<DisplayVerdict> CheckSettings(const platform::Profile& settings, bool connect) {
  std::vector<DisplayVerdict> verdicts;
  for (const driver::core::DisplaySection& s : driver::core::ReadDisplaySections(settings)) {
    DisplayVerdict d;
    d.section = driver::core::DisplaySectionName(s.index);
    d.read = true;
    d.settings = s;
    d.number = s.number;
    verdicts.push_back(std::move(d));
  }
  const size_t readCount = verdicts.size();
  const std::vector<driver::core::CDisplayTable::SectionPlace> places = Place(verdicts);
  // The displays in the order of the table's slots.
  std::vector<size_t> held;
  for (size_t v = 0; v < readCount; ++v)
    if (places[v].inTable) held.push_back(v);
  std::sort(held.begin(), held.end(), [&](size_t a, size_t b) { return places[a].slot < places[b].slot; });

  std::map<std::string, platform::SerialProbe> probes;
  std::vector<DisplayVerdict*> serial, tcp;
  for (size_t v : held) {
    DisplayVerdict& d = verdicts[v];
    if (d.settings.linkKind != settings_ini::LinkKind::Tcp) {
      CheckSerial(d, probes);
      serial.push_back(&d);
    } else if (d.settings.connectionValue <= 0 || d.settings.connectionValue > 65535) {
      d.findings.push_back(Found(Issue::PortOutOfRange, d.settings.connectionValue));
    } else {
      tcp.push_back(&d);
    }
  }
  // The table's order is not the file's once a slot was emptied and taken again.
  const auto inFileOrder = [](const DisplayVerdict* a, const DisplayVerdict* b) { return a->settings.index < b->settings.index; };
  std::sort(serial.begin(), serial.end(), inFileOrder);
  CheckSharedDevices(serial);
  if (connect && !tcp.empty()) Connect(tcp);

  for (size_t v = 0; v < readCount; ++v)
    for (const Finding& f : verdicts[v].findings)
      if (f.issue == Issue::Replaced && places[v].receiver >= 0)
        verdicts[v].receiver = verdicts[static_cast<size_t>(places[v].receiver)].settings.index;
  AddUnread(settings, readCount, verdicts);
  CheckReaders(settings, verdicts);
  return verdicts;
}

}  // namespace cli
