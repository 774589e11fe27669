#include "cli/check_report.h"

#include <algorithm>
#include <initializer_list>

#include "cli/display_code_page.h"
#include "cli/printable_text.h"
#include "cli/text_columns.h"
#include "cli/translate.h"
#include "platform/ansi.h"
#include "platform/unicode_text.h"

namespace cli {
namespace {

using platform::LinkFailureKind;

std::string Section(int32_t index) { return driver::core::DisplaySectionName(index); }
std::string Text(const std::string& ansi) { return platform::ansi::ToUtf8(ansi); }

std::string Holders(const platform::SerialProbe& p) {
  if (!p.holdersKnowable) return Tr("the system does not say which program holds it");
  if (p.holders.empty()) return Tr("held by a process this user may not look into");
  std::string list;
  for (const auto& h : p.holders) list += (list.empty() ? "" : ", ") + h.program + " (" + std::to_string(h.pid) + ")";
  return Fill(Tr("held by %s"), {list});
}

}  // namespace

std::string DeviceMessage(const platform::SerialProbe& p) {
  const std::string path = Text(p.path);
  switch (p.availability) {
    case LinkFailureKind::NoSuchDevice:
      if (p.path.empty()) return Tr("no serial device is named (fComPortName is empty)");
      return Fill(Tr("serial device %s does not exist (%s)"), {path, p.reason});
    case LinkFailureKind::NotSerialLine:
      return Fill(Tr("%s is not a serial device (%s)"), {path, p.reason});
    case LinkFailureKind::Busy:
      return Fill(Tr("%s is busy: another program holds it; %s"), {path, Holders(p)});
    case LinkFailureKind::PermissionDenied:
      if (p.group.empty()) return Fill(Tr("this user may not open %s (%s), and no group may: ask the administrator"), {path, p.reason});
      return Fill(Tr("this user may not open %1$s (%2$s): add the user to the group %3$s (usermod -aG %3$s USER, then log in again)"),
                  {path, p.reason, p.group});
    case LinkFailureKind::None:
      break;
    default:
      return Fill(Tr("%s does not open: %s"), {path, p.reason});
  }
  return {};
}

namespace {

// A reading of an integer key; a flag with what it means.
std::string Reading(const Readings& r, int32_t value) {
  const std::string number = std::to_string(value);
  if (r.key == std::string(settings_ini::kIsComPort.name))
    return Fill(value != 0 ? Tr("%s (serial)") : Tr("%s (TCP)"), {number});
  if (r.key == std::string(settings_ini::kLeaveConnect.name))
    return Fill(value != 0 ? Tr("%s (keeps the connection)") : Tr("%s (closes it after each text)"), {number});
  if (r.key == std::string(settings_ini::kNum.name) && value == settings_ini::kEndOfList)
    return Fill(Tr("%s (the end of the driver's list)"), {number});
  return number;
}

std::string Message(const DisplayVerdict& d, const Finding& f) {
  const std::string host = Text(d.settings.connectionName) + ":" + std::to_string(d.settings.connectionValue);
  switch (f.issue) {
    case Issue::NoNumber:
      return Tr("no usable fNum (missing, empty or -12345): the driver's list of displays ends here");
    case Issue::AfterGap:
      return Fill(Tr("never read: %s is missing, and the driver's list of displays ends at the gap"), {Section(f.other)});
    case Issue::AfterEnd:
      return Fill(Tr("never read: the driver's list of displays ends at %s, which has no usable fNum"), {Section(f.other)});
    case Issue::BeyondLimit:
      return Fill(Tr("never read: the driver reads at most %s display sections"),
                  {std::to_string(driver::core::kMaxDisplaySections)});
    case Issue::OddName:
      return Tr("never read: the driver reads only sections named VORLANCD0, VORLANCD1 and so on, without leading zeros");
    case Issue::Replaced: {
      std::string why = f.byName ? Fill(Tr("%1$s, later in the file, has the number %2$s, which is this display's connection name, and removes it"),
                                        {Section(f.other), d.number})
                                 : Fill(Tr("%s, later in the file, has the same number and replaces it"), {Section(f.other)});
      return why + "; " + (d.receiver >= 0 ? Fill(Tr("texts for %s go to %s"), {d.number, Section(d.receiver)})
                                           : Fill(Tr("no display receives texts for %s"), {d.number}));
    }
    case Issue::UnknownModel:
      return Fill(Tr("model %s: the driver knows only model 0 and makes no display for it"), {std::to_string(f.value)});
    case Issue::NameTooLong:
      return Fill(Tr("the connection name has %s characters: the driver takes at most 253 and leaves the display out"),
                  {std::to_string(f.value)});
    case Issue::NoBaudRate:
      return Fill(Tr("speed %s: the line setting is refused, so every text fails"), {std::to_string(f.value)});
    case Issue::UnusualBaudRate:
      return Fill(Tr("speed %s bit/s is not a standard rate: the display must be set to exactly this speed"),
                  {std::to_string(f.value)});
    case Issue::PortOutOfRange:
      return Fill(Tr("TCP port %s is outside 1 to 65535: nothing is opened, so every text fails"), {std::to_string(f.value)});
    case Issue::SharedDevice:
      return Fill(Tr("%s keeps the same serial device open, so it does not open for this display"), {Section(f.other)});
    case Issue::Device:
      return DeviceMessage(f.device);
    case Issue::ConnectRefused:
      return Fill(Tr("the converter at %s refused the connection (%s)"), {host, f.reason});
    case Issue::NoAnswer:
      return Fill(Tr("the converter at %s did not answer within 3 s"), {host});
    case Issue::ConnectFailed:
      return Fill(Tr("no connection to %s: %s"), {host, f.reason});
    case Issue::NotReached:
      return Fill(Tr("%s not reached within the 3 s a reload gives all its connects together; the driver connects at "
                     "the first text"),
                  {host});
    case Issue::ReadersDisagree:
      return Fill(Tr("%1$s=\"%2$s\": the driver reads %3$s, DisplayAdmin reads %4$s and writes %5$s at its next save"),
                  {f.readings.key, Text(f.readings.value), Reading(f.readings, f.readings.driver),
                   Reading(f.readings, f.readings.tool), Text(f.readings.written)});
  }
  return {};
}

const char* Code(const Finding& f) {
  switch (f.issue) {
    case Issue::NoNumber: return "no-number";
    case Issue::AfterGap: return "after-gap";
    case Issue::AfterEnd: return "after-end";
    case Issue::BeyondLimit: return "beyond-limit";
    case Issue::OddName: return "odd-name";
    case Issue::Replaced: return "replaced";
    case Issue::UnknownModel: return "unknown-model";
    case Issue::NameTooLong: return "name-too-long";
    case Issue::NoBaudRate: return "no-speed";
    case Issue::UnusualBaudRate: return "unusual-speed";
    case Issue::PortOutOfRange: return "port-out-of-range";
    case Issue::SharedDevice: return "shared-device";
    case Issue::ConnectRefused: return "connect-refused";
    case Issue::NoAnswer: return "no-answer";
    case Issue::ConnectFailed: return "connect-failed";
    case Issue::NotReached: return "not-reached";
    case Issue::ReadersDisagree: return "readers-disagree";
    case Issue::Device:
      switch (f.device.availability) {
        case LinkFailureKind::NoSuchDevice: return "device-missing";
        case LinkFailureKind::NotSerialLine: return "not-a-serial-device";
        case LinkFailureKind::Busy: return "device-busy";
        case LinkFailureKind::PermissionDenied: return "not-permitted";
        default: return "device-failed";
      }
  }
  return "unknown";
}

std::string Connection(const DisplayVerdict& d) {
  if (!d.read) return "-";
  const driver::core::DisplaySection& s = d.settings;
  if (s.linkKind == settings_ini::LinkKind::Tcp) return "tcp " + Text(s.connectionName) + ":" + std::to_string(s.connectionValue);
  return "serial " + (s.connectionName.empty() ? std::string("-") : Text(s.connectionName)) + " " +
         std::to_string(s.connectionValue);
}

bool Warned(const DisplayVerdict& d) { return !d.findings.empty(); }

std::string Status(const DisplayVerdict& d) {
  if (!d.ReceivesTexts()) return Tr("no");
  return Warned(d) ? Tr("yes, but see below") : Tr("yes");
}


size_t UntriedConverters(const std::vector<DisplayVerdict>& verdicts) {
  return static_cast<size_t>(std::count_if(verdicts.begin(), verdicts.end(), [](const DisplayVerdict& d) {
    return d.read && d.settings.linkKind == settings_ini::LinkKind::Tcp && !d.connectTried && d.ReceivesTexts();
  }));
}

void JsonString(std::ostream& out, const std::string& text) {
  static const char hex[] = "0123456789abcdef";
  const std::string utf8 = platform::unicode::SanitizeUtf8(text);
  out << '"';
  for (size_t i = 0; i < utf8.size();) {
    // DEL and the C1 controls too, which JSON would let through: the output may be read on a terminal.
    unsigned code = 0;
    if (const size_t length = ControlCharacterAt(utf8, i, code); length > 0) {
      out << "\\u00" << hex[code >> 4] << hex[code & 15];
      i += length;
    } else {
      if (utf8[i] == '"' || utf8[i] == '\\') out << '\\';
      out << utf8[i++];
    }
  }
  out << '"';
}

}  // namespace

void PrintCheckTable(std::ostream& out, const std::vector<DisplayVerdict>& verdicts, bool connected) {
  if (verdicts.empty()) {
    out << Tr("No display sections: the driver has no displays to send texts to.") << "\n";
    return;
  }
  const std::vector<std::string> heads = {Tr("SECTION"), Tr("NUMBER"), Tr("CONNECTION"), Tr("TEXTS")};
  // Every cell and every reason may hold text from the file: shown, never obeyed.
  std::vector<std::vector<std::string>> rows;
  for (const DisplayVerdict& d : verdicts)
    rows.push_back({PrintableText(d.section), d.number.empty() ? "-" : PrintableText(Text(d.number)),
                    PrintableText(Connection(d)), Status(d)});
  std::vector<size_t> widths;
  for (size_t c = 0; c < heads.size(); ++c) {
    size_t w = CharacterCount(heads[c]);
    for (const auto& r : rows) w = std::max(w, CharacterCount(r[c]));
    widths.push_back(w);
  }
  const auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (size_t c = 0; c < cells.size(); ++c) text += c + 1 < cells.size() ? PadRight(cells[c], widths[c] + 2) : cells[c];
    out << text << "\n";
  };
  line(heads);
  for (size_t i = 0; i < verdicts.size(); ++i) {
    line(rows[i]);
    for (const Finding& f : verdicts[i].findings)
      out << std::string(widths[0] + 2, ' ') << "- " << PrintableText(Message(verdicts[i], f)) << "\n";
  }
  const size_t failing = static_cast<size_t>(
      std::count_if(verdicts.begin(), verdicts.end(), [](const DisplayVerdict& d) { return !d.ReceivesTexts(); }));
  out << "\n";
  if (failing == 0) out << Fill(Tr("Every display can receive texts (%s)."), {std::to_string(verdicts.size())}) << "\n";
  else out << Fill(Tr("%s of %s display sections cannot receive texts."), {std::to_string(failing), std::to_string(verdicts.size())}) << "\n";
  if (const size_t untried = UntriedConverters(verdicts); untried > 0 && !connected)
    out << Fill(Tr("Converters not tried: %s. Add --connect to try them (a till that keeps its connection to one loses it meanwhile)."),
                {std::to_string(untried)})
        << "\n";
  if (const std::string warning = CodePageWarning(); !warning.empty()) out << warning << "\n";
}

void PrintCheckJson(std::ostream& out, const std::string& settingsPath, const std::vector<DisplayVerdict>& verdicts,
                    bool connected) {
  const bool all = !verdicts.empty() && std::all_of(verdicts.begin(), verdicts.end(),
                                                    [](const DisplayVerdict& d) { return d.ReceivesTexts(); });
  out << "{\"settings\":";
  JsonString(out, settingsPath);
  out << ",\"connect\":" << (connected ? "true" : "false") << ",\"allReceiveTexts\":" << (all ? "true" : "false")
      << ",\"codePage\":";
  JsonString(out, platform::ansi::CodePageName());
  if (const std::string warning = CodePageWarning(); !warning.empty()) {
    out << ",\"codePageWarning\":";
    JsonString(out, warning);
  }
  out << ",\"displays\":[";
  for (size_t i = 0; i < verdicts.size(); ++i) {
    const DisplayVerdict& d = verdicts[i];
    const driver::core::DisplaySection& s = d.settings;
    out << (i ? "," : "") << "\n{\"section\":";
    JsonString(out, d.section);
    out << ",\"read\":" << (d.read ? "true" : "false") << ",\"number\":";
    JsonString(out, Text(d.number));
    if (d.read) {
      out << ",\"model\":" << s.model << ",\"linkKind\":\"" << ((s.linkKind == settings_ini::LinkKind::Tcp) ? "tcp" : "serial") << "\"";
      if (s.linkKind == settings_ini::LinkKind::Tcp) {
        out << ",\"host\":";
        JsonString(out, Text(s.connectionName));
        out << ",\"port\":" << s.connectionValue << ",\"connectTried\":" << (d.connectTried ? "true" : "false");
      } else {
        out << ",\"device\":";
        JsonString(out, Text(s.connectionName));
        out << ",\"speed\":" << s.connectionValue;
      }
      out << ",\"keepConnection\":" << (s.keepConnection ? "true" : "false");
    }
    out << ",\"receivesTexts\":" << (d.ReceivesTexts() ? "true" : "false") << ",\"problems\":[";
    for (size_t j = 0; j < d.findings.size(); ++j) {
      const Finding& f = d.findings[j];
      out << (j ? "," : "") << "{\"code\":\"" << Code(f) << "\",\"blocksTexts\":" << (Blocks(f.issue) ? "true" : "false");
      if (f.other >= 0) {
        out << ",\"section\":";
        JsonString(out, Section(f.other));
      }
      if (f.issue == Issue::Replaced) {
        out << ",\"receiver\":";
        if (d.receiver >= 0) JsonString(out, Section(d.receiver));
        else out << "null";
      }
      if (f.issue == Issue::Device) {
        out << ",\"path\":";
        JsonString(out, Text(f.device.path));
        if (!f.device.group.empty()) {
          out << ",\"group\":";
          JsonString(out, f.device.group);
        }
        if (f.device.availability == LinkFailureKind::Busy) {
          out << ",\"holdersKnown\":" << (f.device.holdersKnowable ? "true" : "false") << ",\"holders\":[";
          for (size_t h = 0; h < f.device.holders.size(); ++h) {
            out << (h ? "," : "") << "{\"pid\":" << f.device.holders[h].pid << ",\"program\":";
            JsonString(out, f.device.holders[h].program);
            out << "}";
          }
          out << "]";
        }
      }
      if (f.issue == Issue::ReadersDisagree) {
        out << ",\"key\":\"" << f.readings.key << "\",\"value\":";
        JsonString(out, Text(f.readings.value));
        out << ",\"driverReads\":" << f.readings.driver << ",\"toolReads\":" << f.readings.tool << ",\"toolWrites\":";
        JsonString(out, Text(f.readings.written));
      }
      const std::string reason = f.issue == Issue::Device ? f.device.reason : f.reason;
      if (!reason.empty()) {
        out << ",\"reason\":";
        JsonString(out, reason);
      }
      out << ",\"message\":";
      JsonString(out, Message(d, f));
      out << "}";
    }
    out << "]}";
  }
  out << "]}\n";
}

}  // namespace cli
